/*
 * Keeps the planned faults in one process-wide list behind a mutex, with an atomic flag so that
 * planned_fault_for_step skips the lock when nothing is planned. Each step of a statement advances
 * the counter of every entry whose text it starts with, and the first entry whose window covers
 * that count supplies the result code.
 */
#include "database/statement_faults.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace ornifen::database {
namespace {

struct PlannedFault {
  StatementFault fault;
  std::uint64_t steps = 0;  // steps of its statements seen since it was planned
};

std::atomic<bool> planned{false};
std::mutex plan_mutex;
std::vector<PlannedFault> plan;

}  // namespace

void plan_statement_fault(StatementFault fault) {
  std::lock_guard lock(plan_mutex);
  if (fault.count == 0) return;
  plan.push_back(PlannedFault{std::move(fault), 0});
  planned = true;
}

void clear_statement_faults() {
  std::lock_guard lock(plan_mutex);
  plan.clear();
  planned = false;
}

std::optional<int> planned_fault_for_step(std::string_view sql) {
  if (!planned.load(std::memory_order_relaxed)) return std::nullopt;
  std::lock_guard lock(plan_mutex);
  std::optional<int> result;
  for (PlannedFault& entry : plan) {
    if (!sql.starts_with(entry.fault.sql)) continue;
    const std::uint64_t step = ++entry.steps;
    const std::uint64_t last = entry.fault.nth + entry.fault.count - 1;
    // Later matching entries still count this step, so each fault keeps its own tally; for example
    // nth 2, count 3 fails that statement's steps 2, 3 and 4.
    if (!result && step >= entry.fault.nth && step <= last) result = entry.fault.result_code;
  }
  return result;
}

}  // namespace ornifen::database
