// Binds a list view in report mode to a ResultListModel: the model's
// columns become the list's columns, and Sync() brings the control in line
// with the model's rows (cells, icons, text colours, selection, the current
// row, the check boxes of a list that shows them) and its enabled state.
// What the user selects or ticks goes back into the model at once, through
// the list's notifications.
//
//   HWND list = ListViewBinding::CreateListView(parent, id, bounds, model, font, images);
//   binding.Bind(list, model, /*icons=*/true);
//   ... the model changes ...
//   binding.Sync();                       // on the window's refresh
//   // in the parent's WM_NOTIFY:
//   if (binding.OnNotify(header, result)) return result;
//
// Sync() does nothing while the model's revision is the one it last showed,
// so refreshing often costs little.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ui/models/result_list_model.h"

namespace karvo::ui {

class ListViewBinding {
 public:
  // A visible report-mode list view with full-row selection, grid lines and
  // the model's columns (their widths scaled to the screen's dots per
  // inch); rows show icons from `images` when one is given (the list shares
  // it: the caller keeps and destroys it).
  static HWND CreateListView(HWND parent, int id, const RECT& bounds,
                             const ResultListModel& model, HFONT font, HIMAGELIST images);

  void Bind(HWND list, ResultListModel& model, bool icons);
  // Forgets the control (its window is being destroyed).
  void Unbind() { *this = ListViewBinding(); }

  HWND hwnd() const { return list_; }
  ResultListModel* model() const { return model_; }

  // Shows the model. Rows the control shows already are rewritten only
  // where they differ.
  void Sync();

  // The list's WM_NOTIFY: row colours (custom draw) and the user's
  // selection and focus into the model. True, with `result` set, when the
  // notification was the list's and handled here.
  bool OnNotify(const NMHDR* header, LRESULT& result);

 private:
  LRESULT OnCustomDraw(NMLVCUSTOMDRAW* draw) const;
  void OnItemChanged(const NMLISTVIEW* change);

  HWND list_ = nullptr;
  ResultListModel* model_ = nullptr;
  bool icons_ = false;
  std::vector<ListRow> shown_;  // the rows as the control shows them
  size_t shown_current_ = 0;
  uint64_t shown_revision_ = ~uint64_t{0};
  bool shown_enabled_ = true;
  bool syncing_ = false;  // the control's notifications during Sync are our own
};

}  // namespace karvo::ui
