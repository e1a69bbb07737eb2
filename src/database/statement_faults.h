// A seam for the tests above the file layer: makes the steps of chosen statements fail with a
// given SQLite result code (busy, disk full, I/O error, ...) as if SQLite had reported it, so
// that tests reach the failure paths of the commands and the pool without damaging the
// schema. A fault names the statement it hits by its text, and which of that statement's
// steps, so that adding another statement elsewhere never moves it. The program never plans
// a fault; with none planned a step pays one atomic load.
// Used by the native tests only; the connection's statement step consults it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ornifen::database {

struct StatementFault {
  // The statements it hits: those whose text begins with this (the empty text: every one).
  std::string sql;
  int result_code = 0;
  // Steps of those statements, counted over all connections from the plan on: number `nth`
  // (1 = the next one) up to `nth + count - 1` fail.
  std::uint64_t nth = 1;
  std::uint64_t count = 1;
};

// Adds `fault` to the plan; faults planned together count their steps each on their own.
void plan_statement_fault(StatementFault fault);
// Removes the plan; every later step runs.
void clear_statement_faults();

// Counts one step of the statement `sql`; the result code it must fail with, if a planned
// fault falls on it (the first planned one, when several do).
std::optional<int> planned_fault_for_step(std::string_view sql);

}  // namespace ornifen::database
