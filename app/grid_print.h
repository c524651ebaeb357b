// The main dialog's portfolio as text for standard output: the quote grid's
// shown columns in display order, with their captions, every row (comment
// rows too) and, in json, the text colour of each cell, each row's holding
// figures as numbers, the totals line's figures and the three index boxes. Everything is read from
// the dialog's own controls, so it is what the window shows.
#pragma once

#include "app/command_line.h"

#include <string>

class CBrindleDlg;

// `format` is tsv (tab-separated, tabs and line breaks inside a cell become
// blanks), csv (RFC 4180: CR LF line ends, a cell holding a comma, a quote
// or a line break is quoted, its quotes doubled) or json; UTF-8.
std::string PrintPortfolio(CBrindleDlg& dialog, PrintFormat format);
