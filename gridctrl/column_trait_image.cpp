/*
 * Implements the text column whose cells show an image from the column's list. The list keeps
 * insertion order and drives toggling on click, locking and image sorting. A click on the cell's
 * image makes OnEditClick answer 2. CreateEditor then steps the cell to the next image and opens
 * no window: it sends the grid's parent an end-of-edit notification that carries only the new
 * image. IsCellLocked and CompareRows put their image checks in front of the text column's own
 * rules.
 */
#include "gridctrl/column_trait_image.h"

#include "gridctrl/report_grid.h"

#include <algorithm>

using namespace platform;

void CColumnTraitImage::AddImageIndex(int imageIndex, std::u16string text, bool isEditable)
{
    // Duplicate image indices are kept. StepCellImage uses the first matching entry, and
    // IsCellLocked looks at all of them.
    images.push_back(ImageCell{imageIndex, std::move(text), isEditable});
}

bool CColumnTraitImage::IsOnCellImage(const CReportGrid& grid, int row, int column,
                                      POINT point) const
{
    RECT image;
    // A zero-width image rectangle means the cell shows no image, so no point is on it.
    return grid.GetSubItemRect(row, column, image, LVIR_ICON) && image.Width() > 0 &&
           point.x >= image.left && point.x < image.right && point.y >= image.top &&
           point.y < image.bottom;
}

int CColumnTraitImage::OnEditClick(CReportGrid& grid, int row, int column, POINT point, bool)
{
    // With one image or none there is nothing to step to, so a click never answers 2.
    if (toggleImageOnClick && images.size() > 1 && IsOnCellImage(grid, row, column, point))
        return 2;
    return 0;
}

std::shared_ptr<Window> CColumnTraitImage::CreateEditor(CReportGrid& grid, int row, int column,
                                                        POINT point)
{
    // The same test as OnEditClick, so the image changes only for a point that would have answered
    // 2.
    if (toggleImageOnClick && images.size() > 1 && IsOnCellImage(grid, row, column, point))
        StepCellImage(grid, row, column);
    return nullptr;
}

void CColumnTraitImage::StepCellImage(CReportGrid& grid, int row, int column)
{
    const int current = grid.GetItemImage(row, column);
    const auto at =
        std::find_if(images.begin(), images.end(),
                     [current](const ImageCell& cell) { return cell.imageIndex == current; });
    // Wraps around: the last entry, or an image not in the list, leads to the first. Example: with
    // the list 3, 5, 9, current 5 gives 9, current 9 gives 3, and current 7 gives 3.
    const auto next =
        at == images.end() || std::next(at) == images.end() ? images.begin() : std::next(at);
    // Only the image mask is set, so whoever handles the end of the edit sees an image change and
    // no text.
    NMLVDISPINFO info{
        .hdr = {.code = LVN_ENDLABELEDIT},
        .item = {.mask = LVIF_IMAGE, .iItem = row, .iSubItem = column, .iImage = next->imageIndex}};
    grid.NotifyParent(info.hdr);
}

bool CColumnTraitImage::IsCellLocked(const CReportGrid& grid, int row, int column) const
{
    if (CColumnTraitText::IsCellLocked(grid, row, column))
        return true;
    // An image listed more than once locks the cell if any of its entries is marked not editable.
    const int current = grid.GetItemImage(row, column);
    return std::any_of(images.begin(), images.end(),
                       [current](const ImageCell& cell)
                       { return cell.imageIndex == current && !cell.editable; });
}

int CColumnTraitImage::CompareRows(const CReportGrid& grid, int leftRow, int rightRow, int column,
                                   bool ascending) const
{
    if (sortByImage)
    {
        const int left = grid.GetItemImage(leftRow, column);
        const int right = grid.GetItemImage(rightRow, column);
        // Different images decide at once. Example: images 2 and 5 give -1 ascending and 1
        // descending. Equal images fall through to the text comparison.
        if (left != right)
            return ascending ? (left < right ? -1 : 1) : (left < right ? 1 : -1);
    }
    return CColumnTraitText::CompareRows(grid, leftRow, rightRow, column, ascending);
}
