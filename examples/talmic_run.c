// A complete host in C: runs a script file, or opens the editor.
//
//     talmic-run SCRIPT
//     talmic-run --edit [FILE]

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "talmic.h"

enum { kExitUsage = 2 };

// What the output callback needs to know. It finds this through the context's user parameter.
typedef struct Job {
  const char* path;
  BOOL reported;
} Job;

static void WriteLine(FILE* stream, const char* text) {
  const size_t length = strlen(text);
  fprintf(stream, length > 0 && text[length - 1] == '\n' ? "%s" : "%s\n", text);
}

static ErrorAction CALLBACK OnOutput(ErrorRecord* record) {
  if (record->kind == TAL_KIND_MESSAGE) {
    puts(record->messageA);
    fflush(stdout);
    return TAL_ACTION_CONTINUE;
  }
  Job* job = (Job*)talGetUserParam(record->context);
  job->reported = TRUE;
  fprintf(stderr, "%s:%lu: ", job->path, record->line);
  WriteLine(stderr, record->messageA);
  return TAL_ACTION_END;
}

// For failures that no script caused, such as a missing file.
static void ReportFailure(const char* path, HRESULT hr) {
  char text[256];
  if (!FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL, hr, 0, text,
                      sizeof text, NULL)) {
    snprintf(text, sizeof text, "error 0x%08lX", hr);
  }
  fprintf(stderr, "%s: ", path);
  WriteLine(stderr, text);
}

static HRESULT RunScript(const char* path) {
  Job job = {path, FALSE};
  TalContext script = NULL;
  HRESULT hr = talCreateContextA("Talmic", GetModuleHandleA(NULL), NULL, &script);
  if (SUCCEEDED(hr)) {
    talSetUserParam(script, (DWORD_PTR)&job);
    talRegisterOutputCallbackA(script, OnOutput);
    hr = talAddFileA(script, path);
    if (SUCCEEDED(hr)) hr = talCompile(script);
    if (SUCCEEDED(hr)) hr = talExecute(script);
    talFreeContext(script);
  }
  if (FAILED(hr) && !job.reported) ReportFailure(path, hr);
  return hr;
}

int main(int argc, char** argv) {
  const BOOL edit = argc > 1 && strcmp(argv[1], "--edit") == 0;
  if (edit ? argc > 3 : argc != 2) {
    fputs("usage: talmic-run SCRIPT | --edit [FILE]\n", stderr);
    return kExitUsage;
  }

  // Plain line feeds suit the console and the pipes of every system this runs on.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);

  OleInitialize(NULL);
  const HRESULT hr = edit ? talScriptEditor(NULL, argv[2], SW_SHOWNORMAL, TAL_EDITOR_SHOW_FAILURES)
                          : RunScript(argv[1]);
  OleUninitialize();
  return FAILED(hr) ? EXIT_FAILURE : EXIT_SUCCESS;
}
