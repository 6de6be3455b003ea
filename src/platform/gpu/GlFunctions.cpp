/*
 * Resolves every entry of QM_GL_FUNCTIONS into a GlFunctions table and answers extension queries
 * for the current context.
 */
#include "platform/gpu/GlFunctions.h"

#include <cstring>
#include <string>

#include "platform/util/Error.h"

namespace platform {

GlFunctions GlFunctions::load(const ProcAddress& procAddress) {
    GlFunctions functions;
    // decltype(slot) is a reference to the member, so the reference is stripped to cast the
    // address to the pointer type itself; the first missing name throws and the partly filled
    // table is dropped.
    auto resolve = [&](auto& slot, const char* name) {
        void* address = procAddress(name);
        if (!address) throw Error(std::string("OpenGL function ") + name + " is not available.");
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(address);
    };
// The name is prefixed with gl, so GetString is looked up as glGetString.
#define QM_GL_LOAD(type, name) resolve(functions.name, "gl" #name);
    QM_GL_FUNCTIONS(QM_GL_LOAD)
#undef QM_GL_LOAD
    return functions;
}

bool GlFunctions::hasExtension(const char* name) const {
    GLint count = 0;
    GetIntegerv(GL_NUM_EXTENSIONS, &count);
    // The core profile lists extensions by index through GetStringi; strcmp needs an exact match,
    // so a name that only begins with the requested one does not count.
    for (GLint i = 0; i < count; ++i) {
        const auto* extension = reinterpret_cast<const char*>(GetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (extension && std::strcmp(extension, name) == 0) return true;
    }
    return false;
}

}  // namespace platform
