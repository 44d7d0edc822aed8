/*
 * Works out which values a client still has to be sent. changes compares a snapshot with what that
 * client last received and records what it returns as sent. Addresses passed to received are held
 * back for a time.
 */
#include "ov_osc/feedback.h"

#include "ov_osc/feedback_cache.h"
#include "ov_model/model/model.h"

namespace ov_osc::feedback {

Snapshot snapshot(const ov_model::model::Model& model, const ov_host::OutputState& outputs, bool live_recording) {
  return feedback_cache::build(feedback_cache::Inputs::of(model, outputs, live_recording), *model.core);
}

void Feedback::received(const std::string& address, double now) { recently_received_[address] = now; }

std::vector<Message> Feedback::changes(const IpAddress& client, const Snapshot& snapshot, double now) {
  std::erase_if(recently_received_, [&](const auto& entry) { return now - entry.second >= kHoldBackSeconds; });
  // Replies never leave the local networks: a forged sender address must
  // not aim them at a host elsewhere.
  if (!client.is_local_scope()) return {};

  const auto known = sent_.find(client);
  // A client with nothing recorded would get the whole snapshot. One timer spaces these for all
  // clients, so a second newcomer may have to wait for a later call.
  const bool full = known == sent_.end() || known->second.empty();
  if (full) {
    if (last_full_at_ && now - *last_full_at_ < kFullSnapshotSpacing) return {};
    last_full_at_ = now;
  }
  auto& sent = known != sent_.end() ? known->second : sent_[client];

  std::vector<Message> messages;
  for (const auto& [address, value] : snapshot) {
    const auto last = sent.find(address);
    if (last != sent.end() && last->second == value) continue;
    // Skipped without being recorded as sent, so a value that still differs goes out once the
    // hold-back ends.
    if (recently_received_.contains(address)) continue;
    messages.push_back({address, {value}});
    sent.insert_or_assign(last, address, value);
  }
  return messages;
}

void Feedback::reset() { sent_.clear(); }

void Feedback::forget_client(const IpAddress& client) { sent_.erase(client); }

}  // namespace ov_osc::feedback
