// The one executable: desktop application without arguments, transfer engine with a subcommand.
#include "app/entry.h"

int main(int argc, char** argv) {
  return engine::main_entry(argc, argv);
}
