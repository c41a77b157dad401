// Every error of the port mapper: the result of one mapping attempt, the UPnP, PCP and NAT-PMP
// errors beneath it, the protocol response errors and the errors of a probe request. Each value
// knows its own text, its cause, whether it is transparent (shows its cause's text in place of its
// own) and where in the code it was raised.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

namespace port_mapping {

// Where in the code an error was raised (std::source_location is not available to every compiler
// that builds this code).
struct Place {
  const char* file = "";
  unsigned line = 0;
  static constexpr Place here(const char* file = __builtin_FILE(),
                              unsigned line = __builtin_LINE()) {
    return {file, line};
  }
};

// A socket failure or a receive window that passed without an answer.
struct IoError {
  std::error_code code;
  std::string text;

  static IoError timed_out(std::string text) {
    return {std::make_error_code(std::errc::timed_out), std::move(text)};
  }
  static IoError from(std::error_code code) { return {code, code.message()}; }
};

// The shared text forms, built from a type's own message, transparency and cause.
template <typename Derived>
class ErrorForms {
 public:
  // The message texts of this value and its causes, outermost first, transparent ones skipped.
  std::vector<std::string> chain() const {
    std::vector<std::string> out;
    self().chain_into(out);
    return out;
  }
  // The plain form: the message text (for a transparent value, its cause's).
  std::string text() const {
    auto c = chain();
    return c.empty() ? std::string() : c.front();
  }
  // The alternate form: the chain joined by ": ".
  std::string alternate() const {
    std::string out;
    for (const auto& t : chain()) {
      if (!out.empty()) out += ": ";
      out += t;
    }
    return out;
  }
  // The debug form: the alternate form with the place of the outermost value.
  std::string debug() const {
    const auto& w = self().where;
    return alternate() + " (at " + w.file + ":" + std::to_string(w.line) + ")";
  }

 private:
  const Derived& self() const { return static_cast<const Derived&>(*this); }
};

void chain_into(const IoError& e, std::vector<std::string>& out);
inline void chain_into(const std::monostate&, std::vector<std::string>&) {}

namespace nat_pmp::protocol {
enum class ResponseError : uint8_t {
  Malformed,
  NotAResponse,
  InvalidOpcode,
  InvalidVersion,
  InvalidResultCode,
  UnsupportedVersion,
  NotAuthorizedOrRefused,
  NetworkFailure,
  OutOfResources,
  UnsupportedOpcode,
};
std::string_view message(ResponseError e);
void chain_into(ResponseError e, std::vector<std::string>& out);
}  // namespace nat_pmp::protocol

namespace pcp::protocol {
enum class DecodeError : uint8_t {
  Malformed,
  NotAResponse,
  InvalidOpcode,
  InvalidVersion,
  InvalidResultCode,
  InvalidOpcodeData,
};
// A PCP result code other than success; the value is the code on the wire.
enum class ErrorCode : uint8_t {
  UnsuppVersion = 1,
  NotAuthorized = 2,
  MalformedRequest = 3,
  UnsuppOpcode = 4,
  UnsuppOption = 5,
  MalformedOption = 6,
  NetworkFailure = 7,
  NoResources = 8,
  UnsuppProtocol = 9,
  UserExQuota = 10,
  CannotProvideExternal = 11,
  AddressMismatch = 12,
  ExcessiveRemotePeers = 13,
};
std::string_view message(DecodeError e);
std::string_view message(ErrorCode e);
void chain_into(DecodeError e, std::vector<std::string>& out);
void chain_into(ErrorCode e, std::vector<std::string>& out);

// What a PCP answer can fail with: it does not decode, or it carries a result code.
class ResponseError : public ErrorForms<ResponseError> {
 public:
  enum class Kind : uint8_t { DecodeError, ErrorCode };
  ResponseError(DecodeError e, Place w = Place::here())
      : kind(Kind::DecodeError), cause(e), where(w) {}
  ResponseError(ErrorCode e, Place w = Place::here()) : kind(Kind::ErrorCode), cause(e), where(w) {}
  std::string_view message() const;
  bool transparent() const { return kind == Kind::DecodeError; }
  void chain_into(std::vector<std::string>& out) const;

  Kind kind;
  std::variant<DecodeError, ErrorCode> cause;
  Place where;
};
inline void chain_into(const ResponseError& e, std::vector<std::string>& out) {
  e.chain_into(out);
}
}  // namespace pcp::protocol

namespace upnp {
// An error of the UPnP IGD client (SSDP, device description, SOAP).
struct IgdError {
  enum class Kind : uint8_t {
    Http,                          // the HTTP exchange failed
    Fault,                         // the gateway answered with a UPnP fault
    OnlyPermanentLeasesSupported,  // fault 725
    InvalidResponse,               // an answer that does not say what it must
    NoIgd,                         // the gateways that answered offer no usable service
  };
  Kind kind;
  std::string detail;
  int fault_code = 0;

  std::string message() const;
};
void chain_into(const IgdError& e, std::vector<std::string>& out);

class Error : public ErrorForms<Error> {
 public:
  enum class Kind : uint8_t {
    ZeroExternalPort,
    NotIpv4,
    RemovePort,
    Search,
    GetExternalIp,
    AddAnyPort,
    Io,
  };
  Error(Kind k, Place w = Place::here()) : kind(k), where(w) {}
  Error(Kind k, IgdError c, Place w = Place::here()) : kind(k), cause(std::move(c)), where(w) {}
  Error(IoError c, Place w = Place::here()) : kind(Kind::Io), cause(std::move(c)), where(w) {}
  // The client's any-port error converts directly.
  static Error add_any_port(IgdError c, Place w = Place::here()) {
    return Error(Kind::AddAnyPort, std::move(c), w);
  }
  std::string_view message() const;
  bool transparent() const { return false; }
  void chain_into(std::vector<std::string>& out) const;

  Kind kind;
  std::variant<std::monostate, IoError, IgdError> cause;
  Place where;
};
}  // namespace upnp

namespace pcp {
class Error : public ErrorForms<Error> {
 public:
  enum class Kind : uint8_t {
    NonceMissmatch,
    ProtocolMissmatch,
    PortMissmatch,
    ZeroExternalPort,
    NotIpv4,
    InvalidAnnounce,
    Io,
    Protocol,
  };
  Error(Kind k, Place w = Place::here()) : kind(k), where(w) {}
  Error(IoError c, Place w = Place::here()) : kind(Kind::Io), cause(std::move(c)), where(w) {}
  Error(protocol::ResponseError c, Place w = Place::here())
      : kind(Kind::Protocol), cause(std::move(c)), where(w) {}
  std::string_view message() const;
  bool transparent() const { return false; }
  void chain_into(std::vector<std::string>& out) const;

  Kind kind;
  std::variant<std::monostate, IoError, protocol::ResponseError> cause;
  Place where;
};
}  // namespace pcp

namespace nat_pmp {
class Error : public ErrorForms<Error> {
 public:
  enum class Kind : uint8_t { UnexpectedServerResponse, ZeroExternalPort, Io, Protocol };
  Error(Kind k, Place w = Place::here()) : kind(k), where(w) {}
  Error(IoError c, Place w = Place::here()) : kind(Kind::Io), cause(std::move(c)), where(w) {}
  Error(protocol::ResponseError c, Place w = Place::here())
      : kind(Kind::Protocol), cause(c), where(w) {}
  std::string_view message() const;
  bool transparent() const { return kind == Kind::Io || kind == Kind::Protocol; }
  void chain_into(std::vector<std::string>& out) const;

  Kind kind;
  std::variant<std::monostate, IoError, protocol::ResponseError> cause;
  Place where;
};
}  // namespace nat_pmp

namespace mapping {
// The result of one failed mapping attempt: the error of the protocol tried last.
class Error : public ErrorForms<Error> {
 public:
  enum class Kind : uint8_t { Upnp, Pcp, NatPmp };
  Error(upnp::Error c, Place w = Place::here()) : kind(Kind::Upnp), cause(std::move(c)), where(w) {}
  Error(pcp::Error c, Place w = Place::here()) : kind(Kind::Pcp), cause(std::move(c)), where(w) {}
  Error(nat_pmp::Error c, Place w = Place::here())
      : kind(Kind::NatPmp), cause(std::move(c)), where(w) {}
  std::string_view message() const;
  bool transparent() const { return false; }
  void chain_into(std::vector<std::string>& out) const;

  Kind kind;
  std::variant<upnp::Error, pcp::Error, nat_pmp::Error> cause;
  Place where;
};
}  // namespace mapping

class ProbeError : public ErrorForms<ProbeError> {
 public:
  enum class Kind : uint8_t { ChannelFull, ChannelClosed, NoGateway, Ipv6Gateway, Join };
  ProbeError(Kind k, Place w = Place::here()) : kind(k), where(w) {}
  static ProbeError join(bool is_panic, bool is_cancelled, Place w = Place::here()) {
    ProbeError e(Kind::Join, w);
    e.is_panic = is_panic;
    e.is_cancelled = is_cancelled;
    return e;
  }
  std::string message() const;
  bool transparent() const { return false; }
  void chain_into(std::vector<std::string>& out) const { out.push_back(message()); }

  Kind kind;
  bool is_panic = false;
  bool is_cancelled = false;
  Place where;
};

}  // namespace port_mapping
