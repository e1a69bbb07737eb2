#include "database/statement_faults.h"

#include <atomic>
#include <mutex>

namespace ornifen::database {
namespace {

struct Plan {
  std::uint64_t first = 0;  // step numbers, counted from the plan's start
  std::uint64_t last = 0;
  std::uint64_t steps = 0;
  int result_code = 0;
};

std::atomic<bool> planned{false};
std::mutex plan_mutex;
Plan plan;

}  // namespace

void plan_statement_faults(std::uint64_t nth, int result_code, std::uint64_t count) {
  std::lock_guard lock(plan_mutex);
  plan = Plan{nth, nth + count - 1, 0, result_code};
  planned = count > 0;
}

void clear_statement_faults() {
  std::lock_guard lock(plan_mutex);
  planned = false;
}

std::optional<int> planned_fault_for_next_step() {
  if (!planned.load(std::memory_order_relaxed)) return std::nullopt;
  std::lock_guard lock(plan_mutex);
  if (!planned) return std::nullopt;
  const std::uint64_t step = ++plan.steps;
  if (step < plan.first || step > plan.last) return std::nullopt;
  if (step == plan.last) planned = false;
  return plan.result_code;
}

}  // namespace ornifen::database
