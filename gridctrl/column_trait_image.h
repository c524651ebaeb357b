// A text column whose cells can show an image from the column's list of
// images (each with a text and whether a cell showing it may be edited).
// Rows can sort by image before text, and a click on a cell's image can
// step it to the next image of the list.
#pragma once

#include "gridctrl/column_trait.h"

#include <string>
#include <vector>

class CColumnTraitImage : public CColumnTraitText
{
public:
    struct ImageCell
    {
        int imageIndex = -1;
        std::u16string text;
        bool editable = true;
    };

    // Adds an image to the column's list.
    void AddImageIndex(int imageIndex, std::u16string text = {}, bool editable = true);
    const std::vector<ImageCell>& Images() const { return images; }

    // 2 for a click on the cell's image where clicks change it (and the
    // column has more than one image), else 0.
    int OnEditClick(CReportGrid& grid, int row, int column, platform::POINT point,
                    bool doubleClick) override;
    // A point on the cell's image steps the image; no editor window.
    std::shared_ptr<platform::Window> CreateEditor(CReportGrid& grid, int row, int column,
                                                   platform::POINT point) override;
    // Locked also while the cell shows an image marked as not editable.
    bool IsCellLocked(const CReportGrid& grid, int row, int column) const override;
    int CompareRows(const CReportGrid& grid, int leftRow, int rightRow, int column,
                    bool ascending) const override;

    bool sortByImage = false;
    bool toggleImageOnClick = false;

protected:
    // Whether `point` lies on the image the cell shows.
    bool IsOnCellImage(const CReportGrid& grid, int row, int column, platform::POINT point) const;
    // Ends a click on the image: the end-of-edit notification carries the
    // next image of the list, which the grid puts into the cell.
    void StepCellImage(CReportGrid& grid, int row, int column);

private:
    std::vector<ImageCell> images;
};
