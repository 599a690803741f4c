// The loop that runs every Lua file of an archive folder, one context each: the table scripts,
// the data tables and the prototypes all load through it.
#pragma once

#include <functional>
#include <string>

struct ScriptContext;

// Runs each archive entry whose name starts with folder, in name order (so that the file that
// keeps a key two files give is the same on every run), as a chunk on a context of its own.
// prepare(context) runs before the chunk (may be null); visit(context, entryName) after it,
// returning true when the caller keeps the context, false to hand it back to the host. An
// entry that cannot be opened is logged by name and passed over; what names the files in the
// errors ("table scripts", "prototypes").
void RunScriptFolder(const std::string& folder, const char* what, const std::function<void(ScriptContext*)>& prepare,
                     const std::function<bool(ScriptContext*, const std::string&)>& visit);
