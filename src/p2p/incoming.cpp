#include "p2p/incoming.h"

#include "p2p/conn_impl.h"

namespace p2p {
namespace {

using detail::ConnImpl;

asio::awaitable<util::Result<std::shared_ptr<ConnImpl>>> wait_handshake(
    std::shared_ptr<ConnImpl> c) {
  c->admit();
  for (;;) {
    if (c->handshake_done) co_return c;
    if (c->ended()) {
      auto e = c->close_error();
      co_return util::fail(e ? e->to_string() : std::string("closed"));
    }
    if (!co_await c->state_signal.wait()) co_return util::fail("handshake wait cancelled");
  }
}

void post_refusal(std::shared_ptr<ConnImpl> c) {
  auto strand = c->strand;
  asio::post(strand, [c = std::move(c)] { c->refuse(); });
}

}  // namespace

Incoming::~Incoming() {
  if (impl_) post_refusal(std::move(impl_));
}

Incoming& Incoming::operator=(Incoming&& other) noexcept {
  if (this != &other) {
    if (impl_) post_refusal(std::move(impl_));
    impl_ = std::move(other.impl_);
    remote_ = std::move(other.remote_);
  }
  return *this;
}

asio::awaitable<util::Result<Connection>> Incoming::handshake() {
  if (!impl_) co_return util::fail("the incoming connection was already taken");
  auto op = wait_handshake(impl_);
  auto r = co_await detail::on_strand(impl_->strand, std::move(op));
  // A failure leaves the handle here: the refusal on drop closes a handshake whose wait was
  // cancelled and does nothing to one that has ended.
  if (!r) co_return util::fail(std::move(r.error()));
  impl_.reset();
  co_return Connection(std::move(*r));
}

void Incoming::refuse() {
  if (impl_) post_refusal(std::move(impl_));
}

}  // namespace p2p
