// The program's entry: role choice between the desktop application, the engine and the hidden
// identity-offline mode, and the process exit status.
#pragma once

namespace engine {

int main_entry(int argc, char** argv);

}  // namespace engine
