// The benchmark's data sets, made with the program's own database set-up and plain SQL:
// notes of about 1 KB, notes that hold many cards, a session with many cards. Each data set
// is a data folder of its own (<folder>/com.ornifen.dev/db.sqlite).
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace ornifen::bench {

// The database file inside a data folder.
std::filesystem::path database_file(const std::filesystem::path& data_folder);

// Runs the program's set-up on a fresh data folder (the database is created and migrated);
// the seed notes are removed so that a data set holds only what it was made with.
void make_empty_database(const std::filesystem::path& data_folder);

// `count` notes of about 1 KB each: Markdown with quotes, tabs, line ends and non-ASCII text.
void add_plain_notes(const std::filesystem::path& data_folder, int count);

// One note holding `card_count` cards in two TOML blocks; yields its id.
int add_card_note(const std::filesystem::path& data_folder, int card_count);

// One study session with `card_count` cards of mixed learn status and run counts; yields its id.
int add_study_session(const std::filesystem::path& data_folder, int card_count);

// A study note of about `bytes` bytes: sections of headings, prose, lists, a block quote, a
// code block in another language (with tabs), and one card block of three cards each.
std::string study_note_text(std::size_t bytes);

// The text of a note that holds `card_count` cards.
std::string card_note_text(int card_count);

// A study session of `card_count` cards whose next run (run 5, bag size 3) finds either no
// card due, so that the bag is every card, or (`deck_bag` false) the first ten cards due, so
// that three go into the bag and seven are postponed. Yields its id.
int add_finish_session(const std::filesystem::path& data_folder, int card_count, bool deck_bag);

// A Markdown text of about `bytes` bytes: paragraphs with quotes, tabs, back slashes and
// non-ASCII text.
std::string large_note_text(std::size_t bytes);

}  // namespace ornifen::bench
