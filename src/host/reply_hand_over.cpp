/*
 * Decides whether a reply travels inside its envelope or through a pickup, then writes the
 * envelope JSON that the relay passes to the bridge. Both hand_over overloads deposit into the
 * caller's pickups, and the returned path lets the caller forget a body the page never fetched.
 */
#include "host/reply_hand_over.h"

#include <string>
#include <utility>

#include "common/json_text.h"

namespace ornifen::host {

ReplyHandOver hand_over(bool ok, bridge::ReplyValue value, std::string_view origin,
                        ReplyPickups& pickups) {
  ReplyHandOver reply;
  reply.ok = ok;
  // Bodies at or above kPickupReplySize qualify, but a text that is not valid UTF-8 stays inline
  // so append_json can replace its bad sequences.
  const bool large = value.bytes().size() >= kPickupReplySize;
  if (!large || (value.is_text() && !is_utf8(value.bytes()))) {
    reply.body = std::move(value);
    return reply;
  }
  reply.body_is_json = !value.is_text();
  reply.body_at_path = pickups.deposit(
      {value.take_bytes(), reply.body_is_json ? "application/json" : "text/plain; charset=utf-8"});
  // The relay fetches this absolute address; the bare path is kept so the pickup can be dropped
  // later.
  reply.body_at = std::string(origin) + reply.body_at_path;
  return reply;
}

ReplyHandOver hand_over(bool ok, ListReply reply, std::string_view origin, ReplyPickups& pickups) {
  ReplyHandOver handed = hand_over(ok, std::move(reply.value), origin, pickups);
  handed.list = reply.tag;
  return handed;
}

void append_envelope_json(std::string& out, const ReplyHandOver& reply) {
  out += reply.ok ? R"({"status":200,"contentType":"application/json",)"
                  : R"({"status":400,"contentType":"application/json",)";
  if (reply.body) {
    out += R"("body":)";
    reply.body->append_json(out);
  } else {
    out += R"("bodyAt":)";
    append_json_string(out, reply.body_at);
    out += reply.body_is_json ? R"(,"bodyIs":"json")" : R"(,"bodyIs":"text")";
  }
  // List fields are written only for a tagged reply, and listOf only when the tag carries one.
  if (reply.list) {
    out += R"(,"list":)" + std::to_string(reply.list->list);
    out += R"(,"records":)" + std::to_string(reply.list->records);
    if (reply.list->list_of) out += R"(,"listOf":)" + std::to_string(*reply.list->list_of);
  }
  out += '}';
}

}  // namespace ornifen::host
