// A fake home gateway on 127.0.0.1 for the port mapper's tests: a PCP/NAT-PMP datagram server with
// a scripted responder, an SSDP responder and an IGD (device description and SOAP control) on
// cpp-httplib. Every request is recorded.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

namespace fake_gateway {

using Bytes = std::vector<uint8_t>;

// A UDP server on 127.0.0.1 that hands each datagram to a responder on its own thread.
class UdpServer {
 public:
  // The answer to a datagram; none stays silent.
  using Responder = std::function<std::optional<Bytes>(const Bytes&)>;

  // Port 0 in the zeroed address lets the kernel pick a free port, which getsockname then reads
  // back. The thread starts last, once the socket and port are set.
  explicit UdpServer(Responder responder) : responder_(std::move(responder)) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~UdpServer() {
    // The thread notices the flag after at most one poll timeout, or after the datagram in hand.
    // The socket is closed only after the join, so serve() never uses a closed descriptor.
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }
  UdpServer(const UdpServer&) = delete;
  UdpServer& operator=(const UdpServer&) = delete;

  uint16_t port() const { return port_; }
  std::vector<Bytes> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  void set_responder(Responder r) {
    std::lock_guard lock(mutex_);
    responder_ = std::move(r);
  }

 private:
  void serve() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      // The timeout of 20 ms bounds how long an idle server takes to see stop_.
      if (::poll(&p, 1, 20) <= 0) continue;
      uint8_t buf[2048];
      sockaddr_in from{};
      socklen_t len = sizeof from;
      ssize_t n = ::recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
      if (n < 0) continue;
      Bytes request(buf, buf + n);
      // The responder is copied under the lock and called outside it, so it may itself call
      // requests() or set_responder(). The datagram is recorded even when it gets no answer.
      Responder responder;
      {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        responder = responder_;
      }
      if (auto answer = responder(request)) {
        ::sendto(fd_, answer->data(), answer->size(), 0, reinterpret_cast<sockaddr*>(&from), len);
      }
    }
  }

  int fd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<Bytes> requests_;
  Responder responder_;
  std::thread thread_;
};

// Writes in network byte order, high byte first: 0x1234 becomes 0x12, 0x34.
inline void put16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v >> 8));
  b.push_back(uint8_t(v));
}
inline void put32(Bytes& b, uint32_t v) {
  put16(b, uint16_t(v >> 16));
  put16(b, uint16_t(v));
}
// Reads in network byte order; at() throws std::out_of_range when the buffer is too short.
inline uint16_t get16(const Bytes& b, size_t at) {
  return uint16_t(b.at(at) << 8 | b.at(at + 1));
}

// A NAT-PMP gateway granting `external_port` (0: the requested internal port) for `lifetime`.
inline UdpServer::Responder nat_pmp_gateway(std::array<uint8_t, 4> external_ip,
                                            uint16_t external_port, uint32_t lifetime) {
  return [=](const Bytes& req) -> std::optional<Bytes> {
    // Version 0 with opcode 0 asks for the external address. The answer has 12 bytes: header, an
    // epoch of 1000 seconds and the address.
    if (req.size() == 2 && req[0] == 0 && req[1] == 0) {
      Bytes b{0, 0x80, 0, 0};
      put32(b, 1000);
      b.insert(b.end(), external_ip.begin(), external_ip.end());
      return b;
    }
    if (req.size() != 12) return std::nullopt;
    // The answer's opcode is the request's with the top bit set: 1 (UDP) becomes 0x81 and 2 (TCP)
    // becomes 0x82.
    Bytes b{0, uint8_t(0x80 | req[1]), 0, 0};
    put32(b, 1000);
    put16(b, get16(req, 4));
    // Bytes 8 to 11 hold the requested lifetime: 0, 0, 0x1c, 0x20 is 7200 seconds. Zero asks for
    // deletion and is answered with external port 0 and lifetime 0; otherwise the scripted
    // lifetime is granted, whatever was asked for.
    uint32_t requested = uint32_t(req[8]) << 24 | uint32_t(req[9]) << 16 | req[10] << 8 | req[11];
    put16(b, requested == 0 ? 0 : (external_port ? external_port : get16(req, 4)));
    put32(b, requested == 0 ? 0 : lifetime);
    return b;
  };
}

// A PCP server answering MAP requests with the request's nonce, protocol and internal port.
inline UdpServer::Responder pcp_gateway(std::array<uint8_t, 4> external_ip, uint16_t external_port,
                                        uint32_t lifetime, uint8_t result_code = 0) {
  return [=](const Bytes& req) -> std::optional<Bytes> {
    // A PCP header has 24 bytes and starts with version 2. Anything else, such as a NAT-PMP
    // request, stays unanswered.
    if (req.size() < 24 || req[0] != 2) return std::nullopt;
    Bytes b{2, uint8_t(0x80 | req[1]), 0, result_code};
    put32(b, req[1] == 1 ? lifetime : 0);
    put32(b, 1000);
    // These 12 reserved bytes fill the answer's header up to 24 bytes.
    b.insert(b.end(), 12, 0);
    // A MAP request is the 24-byte header plus 36 bytes of opcode data. A shorter one, or another
    // opcode, gets only the header back.
    if (req[1] == 1 && req.size() >= 60) {
      b.insert(b.end(), req.begin() + 24, req.begin() + 40);  // nonce, protocol, reserved
      put16(b, get16(req, 40));
      put16(b, external_port ? external_port : get16(req, 40));
      // The address field is 16 bytes wide, so the IPv4 address goes in its IPv6-mapped form: ten
      // zero bytes, two of 0xff and the four address bytes, as in ::ffff:203.0.113.7.
      b.insert(b.end(), 10, 0);
      b.push_back(0xff);
      b.push_back(0xff);
      b.insert(b.end(), external_ip.begin(), external_ip.end());
    }
    return b;
  };
}

// One SOAP request the IGD received.
struct SoapCall {
  std::string action;
  // Keyed by element name, such as "NewExternalPort", with the text as sent.
  std::map<std::string, std::string> args;
};

struct SoapReply {
  int status = 200;
  std::string body;
};

// The response element is named after the action and carries the service type as its namespace.
// `inner` is inserted without escaping, so it has to be well-formed XML already.
inline SoapReply soap_ok(const std::string& action, const std::string& inner,
                         const std::string& service) {
  return {200,
          "<?xml version=\"1.0\"?>\r\n<s:Envelope "
          "xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><u:" +
              action + "Response xmlns:u=\"" + service + "\">" + inner + "</u:" + action +
              "Response></s:Body></s:Envelope>"};
}

// UPnP reports an action's failure as HTTP 500, with the actual error code inside the fault's
// detail.
inline SoapReply soap_fault(int code, const std::string& description) {
  return {500,
          "<?xml version=\"1.0\"?>\r\n<s:Envelope "
          "xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><s:Fault>"
          "<faultcode>s:Client</faultcode><faultstring>UPnPError</faultstring><detail>"
          "<UPnPError xmlns=\"urn:schemas-upnp-org:control-1-0\"><errorCode>" +
              std::to_string(code) + "</errorCode><errorDescription>" + description +
              "</errorDescription></UPnPError></detail></s:Fault></s:Body></s:Envelope>"};
}

// An Internet Gateway Device: SSDP answers on a UDP port of 127.0.0.1, description and control
// over HTTP on another.
class Igd {
 public:
  // Decides the answer to each SOAP call; the default grants everything.
  using Handler = std::function<std::optional<SoapReply>(const SoapCall&)>;
  // Used both in the device description and as the namespace of granted replies, so the two agree.
  static constexpr const char* kService = "urn:schemas-upnp-org:service:WANIPConnection:2";

  // With `answer_ssdp` false, searches get no answer while the HTTP side still works. The
  // responder reads http_port_ for each answer, because that port is bound only in the
  // constructor's body.
  explicit Igd(std::string external_ip = "203.0.113.7", bool answer_ssdp = true)
      : external_ip_(std::move(external_ip)),
        ssdp_([this, answer_ssdp](const Bytes& req) -> std::optional<Bytes> {
          std::string text(req.begin(), req.end());
          if (!answer_ssdp || text.rfind("M-SEARCH", 0) != 0) return std::nullopt;
          std::string answer =
              "HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=120\r\n"
              "ST: urn:schemas-upnp-org:device:InternetGatewayDevice:1\r\n"
              "Location: http://127.0.0.1:" +
              std::to_string(http_port_.load()) + "/rootDesc.xml\r\n\r\n";
          return Bytes(answer.begin(), answer.end());
        }) {
    server_.Get("/rootDesc.xml", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(description(), "text/xml");
    });
    server_.Post("/ctl/IPConn", [this](const httplib::Request& req, httplib::Response& res) {
      SoapCall call;
      std::string action = req.get_header_value("SOAPAction");
      auto hash = action.find('#');
      // The header value is quoted, so both the part up to '#' and the closing quote are cut off.
      // For "x#Get" with its quotes, size is 7 and hash is 2, which leaves 7 - 2 - 2 = 3
      // characters: Get.
      call.action = action.substr(hash + 1, action.size() - hash - 2);
      // Picks up the flat New... arguments without a full XML parser. An element with no text
      // matches as well and gives an empty string.
      static const std::regex arg("<(New[A-Za-z]+)>([^<]*)</New[A-Za-z]+>");
      for (std::sregex_iterator it(req.body.begin(), req.body.end(), arg), end; it != end; ++it) {
        call.args[(*it)[1]] = (*it)[2];
      }
      // The handler runs without the lock, so it may call calls() or set_handler(). The lock also
      // has to be free before grant(), which takes it itself.
      Handler handler;
      {
        std::lock_guard lock(mutex_);
        calls_.push_back(call);
        handler = handler_;
      }
      // A handler can decide on some calls only: for each one where it returns none, the default
      // grant applies.
      std::optional<SoapReply> reply = handler ? handler(call) : std::nullopt;
      if (!reply) reply = grant(call);
      res.status = reply->status;
      res.set_content(reply->body, "text/xml");
    });
    http_port_ = uint16_t(server_.bind_to_any_port("127.0.0.1"));
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~Igd() {
    // The HTTP thread has to end before the server it runs is destroyed. The SSDP thread is ended
    // afterwards by the destructor of ssdp_.
    server_.stop();
    thread_.join();
  }

  uint16_t ssdp_port() const { return ssdp_.port(); }
  void set_handler(Handler h) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(h);
  }
  std::vector<SoapCall> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  // "AddPortMapping(7200)" and the like: the add and delete calls in order, with their leases.
  std::vector<std::string> add_sequence() const {
    std::vector<std::string> out;
    // Walks over the copy from calls(), so the lock is not held here. An add or delete call
    // without the expected arguments makes at() throw.
    for (const auto& c : calls()) {
      if (c.action == "AddPortMapping" || c.action == "AddAnyPortMapping") {
        // The external port comes first, then the lease: "AddPortMapping(4500,7200)". A delete
        // shows just the port.
        out.push_back(c.action + "(" + c.args.at("NewExternalPort") + "," +
                      c.args.at("NewLeaseDuration") + ")");
      } else if (c.action == "DeletePortMapping") {
        out.push_back(c.action + "(" + c.args.at("NewExternalPort") + ")");
      }
    }
    return out;
  }
  // The external ports currently mapped.
  std::vector<std::string> mapped_ports() const {
    // Only grant() changes this list, so a call that the handler answered itself leaves no trace
    // in it.
    std::lock_guard lock(mutex_);
    return mapped_;
  }

 private:
  std::string description() const {
    // The WAN connection service sits two device levels down and after another service, so a
    // client has to search by service type to find the right control URL.
    return "<?xml version=\"1.0\"?>\r\n<root xmlns=\"urn:schemas-upnp-org:device-1-0\">"
           "<device><deviceType>urn:schemas-upnp-org:device:InternetGatewayDevice:2</deviceType>"
           "<deviceList><device><deviceList><device><serviceList><service>"
           "<serviceType>urn:schemas-upnp-org:service:WANCommonInterfaceConfig:1</serviceType>"
           "<controlURL>/ctl/CmnIfCfg</controlURL></service><service>"
           "<serviceType>" +
           std::string(kService) +
           "</serviceType>"
           "<controlURL>/ctl/IPConn</controlURL></service></serviceList></device></deviceList>"
           "</device></deviceList></device></root>";
  }
  SoapReply grant(const SoapCall& c) {
    std::lock_guard lock(mutex_);
    if (c.action == "GetExternalIPAddress") {
      return soap_ok(c.action, "<NewExternalIPAddress>" + external_ip_ + "</NewExternalIPAddress>",
                     kService);
    }
    if (c.action == "AddPortMapping") {
      mapped_.push_back(c.args.at("NewExternalPort"));
      return soap_ok(c.action, "", kService);
    }
    if (c.action == "AddAnyPortMapping") {
      mapped_.push_back(c.args.at("NewExternalPort"));
      // Reserves exactly the port asked for; a test that wants a different one has to answer
      // through its handler.
      return soap_ok(c.action,
                     "<NewReservedPort>" + c.args.at("NewExternalPort") + "</NewReservedPort>",
                     kService);
    }
    if (c.action == "DeletePortMapping") {
      // Removes every entry for the port, so one that was added again to renew its lease is gone
      // after a single delete.
      std::erase(mapped_, c.args.at("NewExternalPort"));
      return soap_ok(c.action, "", kService);
    }
    return soap_fault(401, "Invalid Action");
  }

  std::string external_ip_;
  // Written once the SSDP thread is already running, which reads it.
  std::atomic<uint16_t> http_port_{0};
  // Declared after http_port_, which its responder reads: the port member exists before the SSDP
  // thread starts and is destroyed only after that thread has ended.
  UdpServer ssdp_;
  httplib::Server server_;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<SoapCall> calls_;
  std::vector<std::string> mapped_;
  Handler handler_;
};

}  // namespace fake_gateway
