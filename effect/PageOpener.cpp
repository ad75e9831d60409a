#include "effect/PageOpener.h"

#if defined(_WIN32)
#include <windows.h>
#include <shellapi.h>
#elif defined(__APPLE__)
#include <spawn.h>
#include <sys/wait.h>

#include <cstddef>
extern char** environ;
#else
#include <dlfcn.h>
#endif

#if defined(_WIN32)

void OpenProductPage() { ShellExecuteA(nullptr, "open", kVantrelProductPage, nullptr, nullptr, SW_SHOWNORMAL); }

#elif defined(__APPLE__)

// /usr/bin/open with the address as its only argument: no shell ever parses it.
void OpenProductPage() {
  char program[] = "/usr/bin/open";
  char address[sizeof(kVantrelProductPage)];
  for (size_t i = 0; i < sizeof(address); ++i) address[i] = kVantrelProductPage[i];
  char* argv[] = {program, address, nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) == 0) waitpid(pid, nullptr, 0);
}

#else

// Without a desktop to hand the address to, the plug-in asks its host: a host that can show
// pages exports VantrelSimHost_OpenPage. Other hosts leave the button without effect.
void OpenProductPage() {
  using OpenPageFunc = void (*)(const char*);
  if (void* symbol = dlsym(RTLD_DEFAULT, "VantrelSimHost_OpenPage"))
    reinterpret_cast<OpenPageFunc>(symbol)(kVantrelProductPage);
}

#endif
