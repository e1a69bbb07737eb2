/*
 * Serves the body of an AppResponse as a read-only COM IStream, reading straight from the body's
 * own bytes. AnswerStream holds the answer through a shared pointer to const, together with a
 * cursor guarded by a mutex. Read and Seek move that cursor, and Stat reports the body's size.
 * Clone makes a second stream over the same answer, starting at the same cursor. Writing, resizing
 * and region locks are refused, and stream_of is the only way to make a stream.
 */
#include "host/webview2_stream.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace ornifen::host {
namespace {

class AnswerStream final : public com::Object<IStream> {
 public:
  explicit AnswerStream(std::shared_ptr<const AppResponse> answer)
      : com::Object<IStream>(IID_IStream, &IID_ISequentialStream), answer_(std::move(answer)) {}

  HRESULT STDMETHODCALLTYPE Read(void* into, ULONG wanted, ULONG* read) override {
    if (into == nullptr) return STG_E_INVALIDPOINTER;
    const std::string_view body = answer_->body();
    std::lock_guard lock(position_lock_);
    // A Seek may leave the cursor past the end, so the start is clamped to the body's size.
    // Example: with a 10-byte body, cursor 8 and 5 bytes wanted, 2 bytes are copied, the cursor
    // moves to 10 and the call returns S_FALSE; a further call copies 0.
    const std::size_t start = std::min<std::size_t>(position_, body.size());
    const std::size_t count = std::min<std::size_t>(wanted, body.size() - start);
    std::memcpy(into, body.data() + start, count);
    position_ = start + count;
    if (read != nullptr) *read = static_cast<ULONG>(count);
    return count == wanted ? S_OK : S_FALSE;
  }

  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin,
                                 ULARGE_INTEGER* now_at) override {
    std::lock_guard lock(position_lock_);
    long long base = 0;
    if (origin == STREAM_SEEK_CUR) {
      base = static_cast<long long>(position_);
    } else if (origin == STREAM_SEEK_END) {
      base = static_cast<long long>(answer_->body().size());
    } else if (origin != STREAM_SEEK_SET) {
      return STG_E_INVALIDFUNCTION;
    }
    // Seeking past the end is allowed; only a negative target is refused. Example: STREAM_SEEK_END
    // with -3 on a 10-byte body sets the cursor to 7.
    const long long target = base + move.QuadPart;
    if (target < 0) return STG_E_INVALIDFUNCTION;
    position_ = static_cast<std::size_t>(target);
    if (now_at != nullptr) now_at->QuadPart = position_;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override {
    if (stat == nullptr) return STG_E_INVALIDPOINTER;
    *stat = STATSTG{};
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = answer_->body().size();
    stat->grfMode = STGM_READ;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Clone(IStream** copy) override {
    if (copy == nullptr) return STG_E_INVALIDPOINTER;
    // The clone shares the answer but has its own cursor and lock; its cursor is copied from this
    // stream's cursor while this stream's lock is held.
    auto* clone = new AnswerStream(answer_);
    {
      std::lock_guard lock(position_lock_);
      clone->position_ = position_;
    }
    *copy = clone;
    return S_OK;
  }

  // The body is read-only.
  HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override {
    return STG_E_ACCESSDENIED;
  }
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return STG_E_ACCESSDENIED; }
  HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*,
                                   ULARGE_INTEGER*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Revert() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }

 private:
  ~AnswerStream() override = default;

  std::shared_ptr<const AppResponse> answer_;  // shared with clones
  std::mutex position_lock_;
  std::size_t position_ = 0;
};

}  // namespace

com::Ref<IStream> stream_of(std::unique_ptr<AppResponse> answer) {
  // The sole owner passed in converts to the shared pointer to const that the stream and any
  // clones hold.
  return com::Ref<IStream>::adopt(new AnswerStream(std::move(answer)));
}

}  // namespace ornifen::host
