#include "port_mapping/client.h"

#include "port_mapping/log.h"
#include "port_mapping/service.h"

namespace port_mapping {

Client Client::with_metrics(Config config, std::shared_ptr<Metrics> metrics) {
  auto shared = detail::start_service(std::move(config), std::move(metrics));
  auto token = std::make_shared<detail::SenderToken>();
  token->inbox = shared->inbox;
  return Client(std::move(shared), std::move(token));
}

void Client::procure_mapping() const {
  if (auto error = shared_->inbox->post(message::ProcureMapping{})) {
    log().trace("Failed to request mapping {}", *error);
  }
}

void Client::update_local_port(uint16_t local_port) const {
  if (auto error = shared_->inbox->post(message::UpdateLocalPort{local_port})) {
    log().trace("Failed to update local port {}", *error);
  }
}

void Client::deactivate() const {
  if (auto error = shared_->inbox->post(message::UpdateLocalPort{std::nullopt})) {
    log().trace("Failed to deactivate port mapping {}", *error);
  }
}

std::optional<ExternalAddress> Client::external_address() const {
  return shared_->address.get();
}

AddressWatch::Watcher Client::watch_external_address(asio::any_io_executor executor) const {
  return shared_->address.watch(std::move(executor));
}

const Metrics& Client::metrics() const {
  return *shared_->metrics;
}

asio::awaitable<tl::expected<ProbeOutput, ProbeError>> Client::probe() const {
  using Reply = asio::experimental::concurrent_channel<void(asio::error_code,
                                                            tl::expected<ProbeOutput, ProbeError>)>;
  auto reply = std::make_shared<Reply>(co_await asio::this_coro::executor, 1);
  auto error =
      shared_->inbox->post(message::Probe{[reply](tl::expected<ProbeOutput, ProbeError> r) {
        reply->try_send(asio::error_code{}, r);
      }});
  if (error) {
    co_return tl::unexpected(ProbeError(*error == "channel closed"
                                            ? ProbeError::Kind::ChannelClosed
                                            : ProbeError::Kind::ChannelFull));
  }
  auto [ec, result] = co_await reply->async_receive(rt::use_tuple);
  if (ec) co_return tl::unexpected(ProbeError(ProbeError::Kind::ChannelClosed));
  co_return result;
}

asio::awaitable<void> Client::shutdown() const {
  {
    std::lock_guard lock(shared_->inbox->mutex);
    shared_->inbox->shutdown = true;
  }
  shared_->inbox->signal();
  co_await shared_->ended->async_receive(rt::use_tuple);
}

}  // namespace port_mapping
