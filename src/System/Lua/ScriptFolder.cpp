// Runs each Lua file of an archive folder in its own context, in name order, reporting by file.
#include "System/Lua/ScriptFolder.h"

#include <algorithm>
#include <vector>

#include "System/Archive/ArchiveSystem.h"
#include "System/Common/Log.h"
#include "System/Common/NameHash.h"
#include "System/Lua/ScriptSystem.h"

void RunScriptFolder(const std::string& folder, const char* what, const std::function<void(ScriptContext*)>& prepare,
                     const std::function<bool(ScriptContext*, const std::string&)>& visit)
{
    if (!g_pArchiveSystem || !g_pScriptSystem) {
        LOG_ERROR << "Cannot load the " << what << " in " << folder << ": no archive system or script host.";
        return;
    }
    std::vector<std::string> names;
    g_pArchiveSystem->FindNames(names, folder + "*");
    // The archive lists names in no set order; sorting fixes which file keeps a key two give.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        ScriptContext* context = g_pScriptSystem->CreateContext();
        if (!context) {
            LOG_ERROR << "Cannot run " << name << " of the " << what << ": the script host has no Lua state.";
            return;
        }
        StreamIO* stream = g_pArchiveSystem->Open(HashName(name));
        if (!stream) {
            LOG_ERROR << "Cannot open " << name << " of the " << what << "; it is passed over.";
            g_pScriptSystem->ReleaseContext(context);
            continue;
        }
        if (prepare)
            prepare(context);
        RunScriptStream(stream, context, name.c_str());
        if (!visit(context, name))
            g_pScriptSystem->ReleaseContext(context);
    }
}
