// programs.cpp - the browser edition's one WebAssembly module: the four programs over one copy
// of the library. The runner starts the module under a program's name (argv[0], the runner's
// thisProgram) and this main() runs that program's own main(), compiled here as vlm30_main,
// vlm37_main, vlm36_main and vlm33_main (web/CMakeLists.txt). A hand-over starts the same
// compiled module again, a fresh instance under the other name, as exec starts a fresh process.
#include <cstdio>
#include <cstring>

int vlm30_main(int argc, char** argv);
int vlm37_main(int argc, char** argv);
int vlm36_main(int argc, char** argv);
int vlm33_main(int argc, char** argv);

namespace {

struct Program {
  const char* name;
  int (*main)(int argc, char** argv);
};

const Program programs[] = {
    {"vlm30", vlm30_main}, {"vlm37", vlm37_main}, {"vlm36", vlm36_main}, {"vlm33", vlm33_main}};

}  // namespace

int main(int argc, char** argv) {
  const char* name = argc > 0 && argv[0] != nullptr ? argv[0] : "";
  if (const char* slash = std::strrchr(name, '/')) name = slash + 1;
  for (const Program& p : programs) {
    if (std::strcmp(name, p.name) == 0) return p.main(argc, argv);
  }
  std::fprintf(stderr, "vlm: started as \"%s\", which is none of vlm30, vlm37, vlm36, vlm33\n",
               name);
  return 2;
}
