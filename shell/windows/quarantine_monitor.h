// The quarantine monitor FormQuarantine ("KARVO QUARANTINE MONITOR"): shows
// a QuarantineWindowModel (the file list Qrtna) and routes the user's
// clicks to handlers. A fixed window without a control box: it is left
// through BACK TO MENU, which plays six rising tones and hands over to the
// tray (the handler). The three action buttons sit in frames; a click on a
// frame does what its button does. Every activation lists the folder again.
#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "shell/models/quarantine_window_model.h"
#include "ui/buttons/skinned_button.h"
#include "ui/controls/label.h"
#include "ui/list_view_binding.h"
#include "ui/models/beeps.h"
#include "ui/speaker.h"
#include "ui/window.h"

namespace karvo {

struct FormQuarantineHandlers {
  std::function<void()> refresh;  // REFRESH LIST and every activation
  std::function<void()> delete_selected;
  std::function<void()> delete_all;
  std::function<void()> restore;
  std::function<void()> back_to_menu;  // after the tones
};

class FormQuarantine : public ui::Window {
 public:
  static constexpr char kClassName[] = "FormQuarantine";
  // Control identifiers (tests drive the window by them).
  static constexpr int kListId = 2001;
  static constexpr int kRefreshId = 2002;
  static constexpr int kDeleteSelectedId = 2003;
  static constexpr int kDeleteAllId = 2004;
  static constexpr int kRestoreId = 2005;
  static constexpr int kBackId = 2006;
  static constexpr int kTitleId = 2010;
  static constexpr int kListLabelId = 2011;
  static constexpr int kSelectLabelId = 2012;
  static constexpr int kAutoLabelId = 2013;

  FormQuarantine(QuarantineWindowModel& model, FormQuarantineHandlers handlers);
  ~FormQuarantine();

  // Creates the window hidden, centred on the screen; false when it cannot
  // be made.
  bool Create();
  void Show();
  void Hide();
  // The list in line with the model.
  void Refresh();

  // The speaker by default; tests put a recorder here.
  void SetBeeper(Beeper* beeper) { beeper_ = beeper ? beeper : &speaker_; }
  // The frame around an action button, in client coordinates (empty for
  // any other identifier).
  RECT FrameOf(int button_id) const;

  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);
  static constexpr bool kBufferedPaint = true;
  // Draws the whole client area (the window base routes the paint
  // messages here, drawn off screen first).
  void PaintClient(HDC dc);

 private:
  struct ActionFrame {
    int button_id;
    RECT rect;
  };
  void CreateControls();
  void Run(int id);

  QuarantineWindowModel& model_;
  FormQuarantineHandlers handlers_;
  ui::ListViewBinding list_;
  std::vector<std::unique_ptr<ui::SkinnedButton>> buttons_;
  std::vector<std::unique_ptr<ui::Label>> labels_;
  std::array<ActionFrame, 3> frames_{};
  ui::Speaker speaker_;
  Beeper* beeper_ = &speaker_;
};

}  // namespace karvo
