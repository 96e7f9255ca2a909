#pragma once

// The server methods the proxy declares, in declaration order, as read from servermethods.tsv
// at build time: name, form, whether the program calls it, and the parameters by ordinal.

#include "remote/dbxconnection.h"

#include <QStringView>
#include <span>

namespace kv::server {

enum class MethodForm { Plain, L, Base, BaseL };

struct ServerMethod {
    const char *name;
    MethodForm form;
    bool called;
    std::span<const kv::remote::ParameterSpec> parameters; // inputs, outputs, then the result
};

std::span<const ServerMethod> serverMethods();
const ServerMethod *findServerMethod(QStringView name); // nullptr for an unknown name

} // namespace kv::server
