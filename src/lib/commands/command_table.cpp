#include "lib/commands/command_table.h"

#include <array>

#include "crud/models/note/note_commands.h"

namespace ornifen::commands {
namespace {

constexpr std::array commands = {
    command_row<&models::note_insert, NoteArgument, ReplyForm::IdText>("note_insert"),
    command_row<&models::note_update, NoteArgument, ReplyForm::IdText>("note_update"),
    command_row<&models::note_delete, Int32IdArgument, ReplyForm::Count>("note_delete"),
    command_row<&models::note_select, NoArgument, ReplyForm::JsonText>("note_select"),
};

}  // namespace

std::span<const CommandEntry> command_table() { return commands; }

const CommandEntry* find_command(std::string_view name) {
  for (const auto& entry : commands) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

}  // namespace ornifen::commands
