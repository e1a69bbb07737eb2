/*
 * Holds every command as a constexpr row built by command_row, which binds the work, argument
 * reader and reply form into one run function at compile time. find_command walks the rows in
 * order and returns the first whose name matches.
 */
#include "lib/commands/command_table.h"

#include <array>

#include "crud/models/note/note_commands.h"
#include "crud/models/session/session_commands.h"

namespace ornifen::commands {
namespace {

// A row whose work's result type does not fit its reply form fails to compile, through
// make_reply's static_assert.
constexpr std::array commands = {
    command_row<&models::note_insert, NoteArgument, ReplyForm::IdText>("note_insert"),
    command_row<&models::note_update, NoteArgument, ReplyForm::IdText>("note_update"),
    command_row<&models::note_delete, Int32IdArgument, ReplyForm::Count>("note_delete"),
    command_row<&models::note_select, NoArgument, ReplyForm::JsonText>("note_select"),
    command_row<&models::session_select, NoArgument, ReplyForm::JsonText>("session_select"),
    command_row<&models::session_delete, Int64IdArgument, ReplyForm::Count>("session_delete"),
    command_row<&models::create_study_session, Int32IdArgument, ReplyForm::Flag>(
        "create_study_session"),
    command_row<&models::start_study_session, Int32IdArgument, ReplyForm::Object>(
        "start_study_session"),
    command_row<&models::finish_study_session, StudySessionArgument, ReplyForm::Nothing>(
        "finish_study_session"),
};

}  // namespace

std::span<const CommandEntry> command_table() { return commands; }

const CommandEntry* find_command(std::string_view name) {
  for (const auto& entry : commands) {
    // With two rows of the same name, the earlier one wins.
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

}  // namespace ornifen::commands
