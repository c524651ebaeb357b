// The changes the Portfolio Config dialog makes to folioLines: adding,
// deleting, moving and renaming portfolios, and adding, deleting, moving and
// rewriting the rows (SEC lines, each with the shares line that may follow
// it, portfolio/shares.h) of one portfolio. They work on whole lines
// by their number prefix ("n|", "n|SEC", "n|FOLIO"; numbers written as
// unsigned decimal, so -1 is 4294967295) and never touch the file.
//
// With FOLIO lines numbered 0 to N-1 in list order and every SEC line
// numbered with an existing portfolio, each operation keeps it so, given
// arguments within its preconditions; RegroupPortfolioLines restores the
// grouping by number and drops stray lines.
#pragma once

#include "datastore/data_store.h"

#include <string>
#include <string_view>
#include <vector>

// The three cell texts of one row of a portfolio, as typed.
struct SecRowTexts
{
    std::u16string symbol;
    std::u16string sharePrice;
    std::u16string notes;
    std::u16string shares; // empty: none held
};

// --- primitives ---------------------------------------------------------------

// Removes every line of portfolio n, its FOLIO line and its rows alike.
void RemovePortfolioLines(TextLines& lines, int n);
// Removes every SEC line of portfolio n.
void RemoveSecLines(TextLines& lines, int n);
// Gives the lines of portfolios first to last (inclusive) the number one
// lower; nothing when first > last.
void ShiftPortfolioNumbers(TextLines& lines, int first, int last);
// Exchanges the numbers of the lines of portfolios a and b in place.
void SwapPortfolioNumbers(TextLines& lines, int a, int b);
// Orders the lines by portfolio number 0 to lastNumber, keeping the order
// within each portfolio, and drops every other line (a negative lastNumber
// empties the list).
void RegroupPortfolioLines(TextLines& lines, int lastNumber);
// One SEC line of portfolio n from three typed texts: each narrowed, with
// every "|" and line break taken out so that the line always has exactly
// four separators and stays one line; an empty symbol becomes "-".
std::string FormatSecLine(int n, std::u16string_view symbol, std::u16string_view sharePrice,
                          std::u16string_view notes);

// --- operations ---------------------------------------------------------------

// Appends portfolio `count` ("NewFolio <count + 1>") with one comment row;
// returns its number.
int AddPortfolio(TextLines& lines, int count);
// Removes portfolio n and numbers the later ones down; `remaining` is the
// count of portfolios after the removal.
void DeletePortfolio(TextLines& lines, int n, int remaining);
// Exchanges portfolios n and m (m = n - 1 or n + 1) among `count`, numbers
// and places.
void MovePortfolio(TextLines& lines, int n, int m, int count);
// Replaces the FOLIO line of portfolio n; `name` is line bytes (a line break
// in it is dropped, as it would split the line). Nothing without one.
void RenamePortfolio(TextLines& lines, int n, std::string_view name);
// Appends the empty row "n|SEC|-||" and returns it.
std::string AddSecLine(TextLines& lines, int n);
// Removes row k (from 0) of portfolio n, with its shares line; nothing when
// there is no such row or n is negative.
void DeleteSecLine(TextLines& lines, int n, int k);
// Exchanges row k of portfolio n with row k + delta (-1 or +1) where both
// exist, each with its shares line; other lines keep their order.
void MoveSecLine(TextLines& lines, int n, int k, int delta);
// Replaces every row of portfolio n by `rows`, appended at the end of the
// list, each followed by its shares line when it holds shares. Every
// shares line of the portfolio goes with the old rows.
void ReplaceSecLines(TextLines& lines, int n, const std::vector<SecRowTexts>& rows);
