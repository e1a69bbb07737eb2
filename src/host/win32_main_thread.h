// Running work on the main thread of the Win32 backend from any thread: a message-only window
// of the main thread receives each task as a message and runs it there, also while a modal
// loop (a window being dragged or resized) runs instead of the program's own.
#pragma once

#include <functional>

namespace ornifen::host {

// Makes the receiving window; call once on the main thread before any task is posted.
void prepare_main_thread_queue();

// Any thread. The task runs on the main thread once its message loop comes to it; after the
// loop has ended it never runs.
void post_to_main_thread(std::function<void()> task);

}  // namespace ornifen::host
