// The work of the five study-session commands on tables `study_sessions` and `cards`: list,
// delete, create from a note's cards, and start and finish a run. Each yields its success
// value or an error text made of the failed step's prefix and the database error's text.
// Called by the command table in src/lib/commands.
#pragma once

#include <asio/awaitable.hpp>
#include <cstdint>
#include <string>

#include "common/result.h"
#include "crud/models/session/study_session.h"
#include "database/pool.h"

namespace ornifen::models {

// Yields the JSON text of the array of all sessions, highest id first, without cards.
asio::awaitable<Result<std::string>> session_select(database::DatabasePool pool);

// Deletes the session with `id` together with its cards, all or nothing; yields the number of
// session rows deleted (1 or 0).
asio::awaitable<Result<std::uint64_t>> session_delete(database::DatabasePool pool, std::int64_t id);

// Makes a session from the cards of the note with `id`: true when it was stored with its
// cards, false when the note holds no cards (nothing is stored then).
asio::awaitable<Result<bool>> create_study_session(database::DatabasePool pool, std::int32_t id);

// Prepares the next run of the session with `id` without writing anything: the session with
// the run's number, its time, all its cards and the bag of cards to study, as the compact
// text of its JSON value (keys in ascending byte order), written while the cards are read.
asio::awaitable<Result<std::string>> start_study_session(database::DatabasePool pool,
                                                         std::int32_t id);

// Stores a finished run: the session's run number and time, the rated cards of the bag, and
// the raised session_count of the due cards that the bag had no room for.
asio::awaitable<Result<void>> finish_study_session(database::DatabasePool pool,
                                                   StudySession session);

}  // namespace ornifen::models
