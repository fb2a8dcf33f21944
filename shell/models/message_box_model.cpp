/*
 * Computes the message box's geometry from the message length and drives its typing effect. The
 * typing effect reveals the space-padded message one UTF-8 character at a time. CharacterCount
 * counts code points, so callers can give LayoutMessageBox a length in characters rather than
 * bytes.
 */
#include "shell/models/message_box_model.h"

#include <algorithm>

namespace karvo {

MessageBoxLayout LayoutMessageBox(size_t message_length, bool cancel_visible, int max_box_width) {
  MessageBoxLayout layout;
  // Messages are short texts; the cap only keeps the arithmetic in range.
  const long long chars = static_cast<long long>(std::min<size_t>(message_length, 100000));
  // E.g. 10 characters: label 2925, box 1950 raised to the minimum 3375, label_left 225, ok_left
  // 1170, cancel_left 2220.
  const long long label_width = kMessageBoxTwipsPerChar * chars + kMessageBoxLabelExtra;
  long long box_width = label_width * 2 / 3;
  box_width = std::max<long long>(box_width, kMessageBoxMinWidth);
  if (max_box_width > 0) box_width = std::min<long long>(box_width, max_box_width);
  layout.label_width = static_cast<int>(label_width);
  layout.box_width = static_cast<int>(box_width);
  layout.label_left = static_cast<int>((box_width - label_width) / 2);
  layout.ok_left = static_cast<int>((box_width - kMessageBoxButtonWidth) / 2);
  layout.cancel_left = layout.ok_left + kMessageBoxButtonWidth + kMessageBoxButtonGap;
  layout.cancel_visible = cancel_visible;
  return layout;
}

namespace {

// A byte that continues a UTF-8 sequence (10xxxxxx) starts no character.
bool StartsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

}  // namespace

size_t CharacterCount(std::string_view text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), StartsCharacter));
}

// ends_ holds the offset just past each character, padding included: " ab " gives 1, 2, 3, 4.
MessageTyping::MessageTyping(const std::string& message) : text_(" " + message + " ") {
  for (size_t i = 1; i <= text_.size(); ++i)
    if (i == text_.size() || StartsCharacter(text_[i])) ends_.push_back(i);
}

MessageTyping::Tick MessageTyping::Step() {
  Tick tick;
  // shown_ 0 gives an empty label, so one cycle takes ends_.size()+1 ticks; pause is set on the
  // tick showing the whole text.
  tick.label = text_.substr(0, shown_ == 0 ? 0 : ends_[shown_ - 1]);
  ++shown_;
  if (shown_ > ends_.size()) shown_ = 0;
  tick.pause = tick.label.size() == text_.size();
  return tick;
}

}  // namespace karvo
