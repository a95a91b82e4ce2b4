// JavaBridge: how the game reaches Java on the phone (the platform's locale, the current activity the
// ad SDK needs). The Android build installs an implementation over JNI in its engine at start; the
// desktop has none, so GetOrNull() is null there (and with no engine) and callers take their desktop
// path. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace plovane {

/// An opaque reference to a Java object held by the bridge; 0 is Java's null.
struct JavaObject {
    int64_t ref = 0;
    bool IsNull() const { return ref == 0; }
    friend bool operator==(JavaObject a, JavaObject b) = default;
};

/// An argument or result of a Java call; monostate for void or null.
using JavaValue =
    std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string, JavaObject>;

class JavaBridge {
  public:
    virtual ~JavaBridge() = default;

    /// The bridge installed in the current engine, or null (the desktop).
    static JavaBridge* GetOrNull();
    /// Installs `bridge` in the current engine (not owned; null uninstalls; with no engine, nothing).
    /// The implementation uninstalls itself before it goes.
    static void SetCurrent(JavaBridge* bridge);

    /// Reads the static object field `field` of the class `className` ("java/util/Locale", "US").
    virtual JavaObject GetStaticObjectField(const std::string& className, const std::string& field) = 0;
    /// Calls the static method `method` of `className` with `args`; its result.
    virtual JavaValue CallStatic(const std::string& className, const std::string& method,
                                 const std::vector<JavaValue>& args) = 0;
    /// Calls the instance method `method` on `target` with `args`; its result.
    virtual JavaValue Call(JavaObject target, const std::string& method,
                           const std::vector<JavaValue>& args) = 0;
};

}  // namespace plovane
