// Standard input, output and error for a program that may be started without them (from a
// desktop menu, by a service manager). Called once by the entry, before anything opens a file.
#pragma once

namespace ornifen::platform {

// Points every standard stream that is not open at the null device, so that the program's
// lines are dropped there and no file opened later takes a standard stream's place (and
// with it the program's lines).
void attach_missing_standard_streams();

// Lets standard output and standard error carry "\n" as written (Windows would otherwise
// write "\r\n"); nothing to do on POSIX systems. Called once by the entry, before any line.
void write_line_ends_unchanged();

}  // namespace ornifen::platform
