// The fake rendezvous service as its own process: prints "LISTENING <base URL>" and serves until
// its standard input closes. With "--log FILE" every request is appended to FILE as one JSON line
// (method, path, headers, body) when the process ends.
#include <fstream>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "fakes/fake_rendezvous.h"

int main(int argc, char** argv) {
  std::string log_path;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--log") log_path = argv[i + 1];
  }
  fakes::FakeRendezvous fake;
  std::cout << "LISTENING " << fake.url() << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  fake.stop();
  if (!log_path.empty()) {
    std::ofstream out(log_path, std::ios::app);
    for (const auto& r : fake.requests()) {
      nlohmann::json headers = nlohmann::json::array();
      for (const auto& [n, v] : r.headers) headers.push_back({n, v});
      out << nlohmann::json{{"method", r.method},
                            {"path", r.path},
                            {"headers", headers},
                            {"body", r.body}}
                 .dump()
          << "\n";
    }
  }
  return 0;
}
