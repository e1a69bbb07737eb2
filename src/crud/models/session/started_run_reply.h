// The reply of a started study run, written while the session's cards are stepped: each card
// is read into one reused Card and written straight into the reply's `cards`, the bag is
// chosen on the way by the spacing rule (run_selection.h), and the bag's cards are copies
// of their texts in `cards`. No list of cards is kept. Used by start_study_session.
#pragma once

#include <functional>
#include <string>

#include "common/result.h"
#include "crud/models/session/study_session.h"
#include "database/sql.h"

namespace ornifen::models {

// Hands every card row of the session to the visitor, in query order, and yields the
// stepping's own outcome (a failed visit stops it with the visit's failure).
using CardRowStepper = std::function<Result<void>(const database::RowVisitor& visit)>;

struct StartedRunReply {
  Result<void> cards_read;  // the stepping of the card rows: a row that could not be read
  // The compact text of the run's JSON value (keys in ascending byte order), or, when every
  // row was read, the failure of the first card in query order whose learn status names no
  // status.
  Result<std::string> reply = std::string();
};

// `session` is the session as stored, with its run number and run time already set and its
// card lists empty.
StartedRunReply write_started_run(const StudySession& session, const CardRowStepper& step_cards);

}  // namespace ornifen::models
