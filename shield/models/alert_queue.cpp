/*
 * An alert shows at once only when none is open, else it queues, and an exact duplicate of any
 * field-for-field equal alert is dropped; Next closes the open one and opens the oldest waiting.
 */
#include "shield/models/alert_queue.h"

#include <algorithm>
#include <utility>

namespace karvo {

std::optional<ShieldAlert> AlertQueue::Add(ShieldAlert alert) {
  if (open_ == alert || std::find(waiting_.begin(), waiting_.end(), alert) != waiting_.end())
    return std::nullopt;
  if (open_) {
    waiting_.push_back(std::move(alert));
    return std::nullopt;
  }
  open_ = std::move(alert);
  return open_;
}

std::optional<ShieldAlert> AlertQueue::Next() {
  open_.reset();
  if (waiting_.empty()) return std::nullopt;
  open_ = std::move(waiting_.front());
  waiting_.pop_front();
  return open_;
}

}  // namespace karvo
