#include "port_mapping/error.h"

#include <fmt/format.h>

namespace port_mapping {

namespace {
template <typename Cause>
void cause_into(const Cause& cause, std::vector<std::string>& out) {
  std::visit(
      [&](const auto& c) {
        if constexpr (requires { c.chain_into(out); }) {
          c.chain_into(out);
        } else {
          chain_into(c, out);
        }
      },
      cause);
}
}  // namespace

void chain_into(const IoError& e, std::vector<std::string>& out) {
  out.push_back(e.text);
}

namespace nat_pmp::protocol {
std::string_view message(ResponseError e) {
  switch (e) {
    case ResponseError::Malformed:
      return "Response is malformed";
    case ResponseError::NotAResponse:
      return "Packet does not appear to be a response";
    case ResponseError::InvalidOpcode:
      return "Invalid Opcode received";
    case ResponseError::InvalidVersion:
      return "Invalid version received";
    case ResponseError::InvalidResultCode:
      return "Invalid result code received";
    case ResponseError::UnsupportedVersion:
      return "Server does not support the version";
    case ResponseError::NotAuthorizedOrRefused:
      return "Operation is supported but not authorized";
    case ResponseError::NetworkFailure:
      return "Server experienced a network failure";
    case ResponseError::OutOfResources:
      return "Server is out of resources";
    case ResponseError::UnsupportedOpcode:
      return "Server does not support this opcode";
  }
  return "";
}
void chain_into(ResponseError e, std::vector<std::string>& out) {
  out.emplace_back(message(e));
}
}  // namespace nat_pmp::protocol

namespace pcp::protocol {
std::string_view message(DecodeError e) {
  switch (e) {
    case DecodeError::Malformed:
      return "Response is malformed";
    case DecodeError::NotAResponse:
      return "Packet does not appear to be a response";
    case DecodeError::InvalidOpcode:
      return "Invalid Opcode received";
    case DecodeError::InvalidVersion:
      return "Invalid version received";
    case DecodeError::InvalidResultCode:
      return "Invalid result code received";
    case DecodeError::InvalidOpcodeData:
      return "Invalid opcode data received";
  }
  return "";
}
std::string_view message(ErrorCode e) {
  switch (e) {
    case ErrorCode::UnsuppVersion:
      return "sent version is not supported";
    case ErrorCode::NotAuthorized:
      return "operation not authorized";
    case ErrorCode::MalformedRequest:
      return "could not parse the request";
    case ErrorCode::UnsuppOpcode:
      return "opcode is not supported";
    case ErrorCode::UnsuppOption:
      return "option is not supported";
    case ErrorCode::MalformedOption:
      return "option could not be parsed";
    case ErrorCode::NetworkFailure:
      return "spurious network failure";
    case ErrorCode::NoResources:
      return "not enough resources for this request";
    case ErrorCode::UnsuppProtocol:
      return "unsupported protocol";
    case ErrorCode::UserExQuota:
      return "quota exceeded";
    case ErrorCode::CannotProvideExternal:
      return "requested external address cannot be provided";
    case ErrorCode::AddressMismatch:
      return "sender and declared ip do not match";
    case ErrorCode::ExcessiveRemotePeers:
      return "excessive reporte peers in filter option";
  }
  return "";
}
void chain_into(DecodeError e, std::vector<std::string>& out) {
  out.emplace_back(message(e));
}
void chain_into(ErrorCode e, std::vector<std::string>& out) {
  out.emplace_back(message(e));
}
std::string_view ResponseError::message() const {
  return kind == Kind::DecodeError ? "Error::DecodeError" : "PCP error code";
}
void ResponseError::chain_into(std::vector<std::string>& out) const {
  if (!transparent()) out.emplace_back(message());
  cause_into(cause, out);
}
}  // namespace pcp::protocol

namespace upnp {
std::string IgdError::message() const {
  switch (kind) {
    case Kind::Http:
      return "HTTP request to the gateway failed: " + detail;
    case Kind::Fault:
      return fmt::format("UPnP fault {}: {}", fault_code, detail);
    case Kind::OnlyPermanentLeasesSupported:
      return "gateway supports only permanent leases";
    case Kind::InvalidResponse:
      return "invalid answer from the gateway: " + detail;
    case Kind::NoIgd:
      return "no usable internet gateway device: " + detail;
  }
  return detail;
}
void chain_into(const IgdError& e, std::vector<std::string>& out) {
  out.push_back(e.message());
}
std::string_view Error::message() const {
  switch (kind) {
    case Kind::ZeroExternalPort:
      return "Zero external port";
    case Kind::NotIpv4:
      return "igd device's external ip is ipv6";
    case Kind::RemovePort:
      return "Remove Port";
    case Kind::Search:
      return "Search";
    case Kind::GetExternalIp:
      return "Get external IP";
    case Kind::AddAnyPort:
      return "Add any port";
    case Kind::Io:
      return "IO";
  }
  return "";
}
void Error::chain_into(std::vector<std::string>& out) const {
  out.emplace_back(message());
  cause_into(cause, out);
}
}  // namespace upnp

namespace pcp {
std::string_view Error::message() const {
  switch (kind) {
    case Kind::NonceMissmatch:
      return "received nonce does not match sent request";
    case Kind::ProtocolMissmatch:
      return "received mapping does not match the requested protocol";
    case Kind::PortMissmatch:
      return "received mapping is for a local port that does not match the requested one";
    case Kind::ZeroExternalPort:
      return "received 0 external port for mapping";
    case Kind::NotIpv4:
      return "received external address is not ipv4";
    case Kind::InvalidAnnounce:
      return "received an announce response for a map request";
    case Kind::Io:
      return "IO error during PCP";
    case Kind::Protocol:
      return "Protocol error during PCP";
  }
  return "";
}
void Error::chain_into(std::vector<std::string>& out) const {
  out.emplace_back(message());
  cause_into(cause, out);
}
}  // namespace pcp

namespace nat_pmp {
std::string_view Error::message() const {
  switch (kind) {
    case Kind::UnexpectedServerResponse:
      return "server returned unexpected response for mapping request";
    case Kind::ZeroExternalPort:
      return "received 0 port from server as external port";
    case Kind::Io:
      return "Error::Io";
    case Kind::Protocol:
      return "Error::Protocol";
  }
  return "";
}
void Error::chain_into(std::vector<std::string>& out) const {
  if (!transparent()) out.emplace_back(message());
  cause_into(cause, out);
}
}  // namespace nat_pmp

namespace mapping {
std::string_view Error::message() const {
  switch (kind) {
    case Kind::Upnp:
      return "UPnP mapping failed";
    case Kind::Pcp:
      return "PCP mapping failed";
    case Kind::NatPmp:
      return "NAT-PMP mapping failed";
  }
  return "";
}
void Error::chain_into(std::vector<std::string>& out) const {
  out.emplace_back(message());
  cause_into(cause, out);
}
}  // namespace mapping

std::string ProbeError::message() const {
  switch (kind) {
    case Kind::ChannelFull:
      return "Mapping channel is full";
    case Kind::ChannelClosed:
      return "Mapping channel is closed";
    case Kind::NoGateway:
      return "No gateway found for probe";
    case Kind::Ipv6Gateway:
      return "gateway found is ipv6, ignoring";
    case Kind::Join:
      return fmt::format("Probe task stopped. is_panic: {}, is_cancelled: {}", is_panic,
                         is_cancelled);
  }
  return "";
}

}  // namespace port_mapping
