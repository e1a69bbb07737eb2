// A seam for the tests below SQL: makes chosen statement steps of every connection fail with
// a given SQLite result code (busy, disk full, I/O error, ...) as if SQLite had reported it,
// so that tests reach the failure paths of the commands and the pool without damaging the
// schema. The program never plans a fault; with none planned a step pays one atomic load.
// Used by the native tests only; the connection's statement step consults it.
#pragma once

#include <cstdint>
#include <optional>

namespace ornifen::database {

// From the next step on, counted over all connections of the process: steps number `nth`
// (1 = the next one) up to `nth + count - 1` fail with `result_code`. Replaces any plan.
void plan_statement_faults(std::uint64_t nth, int result_code, std::uint64_t count = 1);
// Removes the plan; every later step runs.
void clear_statement_faults();

// Counts one statement step; the result code it must fail with, if a planned fault falls on it.
std::optional<int> planned_fault_for_next_step();

}  // namespace ornifen::database
