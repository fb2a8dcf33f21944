// One list of rows shown by a list view in report mode (the main window's
// result lists, and the lists of the other windows), kept apart from the
// window: routines read and write rows here, and the window's list-view
// binding (ui/list_view_binding.h) shows them on its next refresh.
//
// Rows and columns are numbered as the list helpers number them: rows from
// 1; cells from 0, where cell 0 is the row text (first column) and cell n
// the n-th sub-item.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace karvo {

// Row text colours (COLORREF order, 0x00BBGGRR).
inline constexpr uint32_t kRowTextDefault = 0x000000;
inline constexpr uint32_t kRowTextGreen = 0x00C000;  // heuristic random-name finds
inline constexpr uint32_t kRowTextBlue = 0xFF0000;   // rows an action has handled

// How the lists compare texts without regard to case: a function that
// upper-cases a UTF-8 text. Without one, ASCII letters are folded only;
// the Windows side installs the system's upper-casing
// (ui::UseSystemCaseFolding), which folds the letters of every script, so
// a Cyrillic or Greek file name and its lower-case spelling are one name,
// as they are one file. Process-wide (one user-interface thread).
using CaseFolding = std::string (*)(std::string_view text);
void SetCaseFolding(CaseFolding fold);
// Two texts equal without regard to case, as the lists compare them.
bool SameTextIgnoringCase(std::string_view a, std::string_view b);

struct ListColumn {
  std::string caption;
  int width = 100;  // pixels at 96 dots per inch; the list view scales it to the screen
};

struct ListRow {
  std::vector<std::string> cells;  // one per column; cell 0 is the row text
  std::string tag;
  int icon = 0;  // image number in the window's small-icon list, from 1; 0 none
  uint32_t color = kRowTextDefault;
  bool selected = false;
  bool checked = false;  // its check box, in a list that shows them
  uint64_t key = 0;      // what the row shows, for a list that is a view of values; 0 none

  bool operator==(const ListRow&) const = default;
};

class ResultListModel {
 public:
  ResultListModel(std::string name, std::vector<ListColumn> columns);

  const std::string& name() const { return name_; }
  const std::vector<ListColumn>& columns() const { return columns_; }
  size_t column_count() const { return columns_.size(); }

  const std::vector<ListRow>& rows() const { return rows_; }
  size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  // Row `row` counted from 1; nullptr outside the list.
  const ListRow* Row(size_t row) const;

  // Appends a row; missing cells are blank and cells past the last column
  // are dropped. The new row becomes the current row. Returns its number.
  size_t AddRow(std::vector<std::string> cells, int icon = 0, std::string tag = {},
                bool selected = false, uint32_t color = kRowTextDefault);
  void RemoveRow(size_t row);
  void Clear();

  // Cell `cell` of row `row` ("" outside the list).
  std::string Cell(size_t row, size_t cell) const;
  // Writes a cell; outside the list or its columns nothing changes.
  void SetCell(size_t row, size_t cell, std::string text);
  void SetTag(size_t row, std::string tag);
  void SetColor(size_t row, uint32_t color);
  void SetSelected(size_t row, bool selected);
  void SetChecked(size_t row, bool checked);
  void SelectOnly(size_t row);  // selects `row` and deselects every other
  void SetKey(size_t row, uint64_t key);
  // The row that shows `key` (not 0); 0 when none does.
  size_t RowOfKey(uint64_t key) const;

  // The current row (the list's "selected item": the last row added, or the
  // row the user last clicked); 0 when there is none.
  size_t current_row() const { return current_; }
  void SetCurrentRow(size_t row);

  // True when some row's cell `cell` equals `text`, ignoring case.
  bool Contains(size_t cell, std::string_view text) const;

  // Sorts the rows by cell `cell` (text order of the upper-cased texts,
  // equal keys keep their order). The first sort of a list is ascending and every
  // further one flips the order, whichever column is sorted.
  void SortByColumn(size_t cell);
  size_t sort_key() const { return sort_key_; }
  bool sorted_ascending() const { return sorted_ascending_; }

  // Whether the rows show check boxes (set before the list view is made).
  bool check_boxes() const { return check_boxes_; }
  void SetCheckBoxes(bool shown) { check_boxes_ = shown; }

  // Whether the list takes user input; actions disable it while they run.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  // Grows with every change, so a view can tell that it is out of date.
  uint64_t revision() const { return revision_; }

 private:
  void Touch() { ++revision_; }
  ListRow* MutableRow(size_t row);

  std::string name_;
  std::vector<ListColumn> columns_;
  std::vector<ListRow> rows_;
  size_t current_ = 0;
  size_t sort_key_ = 0;
  bool sorted_ascending_ = false;
  bool sorted_once_ = false;
  bool enabled_ = true;
  bool check_boxes_ = false;
  uint64_t revision_ = 0;
};

}  // namespace karvo
