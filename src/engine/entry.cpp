#include "engine/entry.h"

namespace engine {

int main_entry(int, char**) { return 0; }

}  // namespace engine
