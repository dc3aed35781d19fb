// SPDX-License-Identifier: MIT
#include "formats/lv2/Lv2DataWriter.h"

#include "formats/lv2/Lv2ControlValues.h"
#include "formats/lv2/Lv2Ports.h"
#include "platform/lv2/Lv2Core.h"
#include "plugin/Descriptor.h"
#include "plugin/ParameterModel.h"

#include <cstdio>
#include <iomanip>
#include <sstream>

namespace lv2data {

namespace {

constexpr const char* kPrefixes[][2] = {
    {"atom", lv2::prefix::kAtom},    {"bufsz", lv2::prefix::kBufSize},
    {"doap", lv2::prefix::kDoap},    {"foaf", lv2::prefix::kFoaf},
    {"lv2", lv2::prefix::kCore},     {"midi", lv2::prefix::kMidi},
    {"opts", lv2::prefix::kOptions}, {"pprops", lv2::prefix::kPortProps},
    {"pset", lv2::prefix::kPresets}, {"rdf", lv2::prefix::kRdf},
    {"rdfs", lv2::prefix::kRdfs},    {"state", lv2::prefix::kState},
    {"time", lv2::prefix::kTime},    {"ui", lv2::prefix::kUi},
    {"urid", lv2::prefix::kUrid},
};

void writePrefixes(std::ostream& out) {
    for (const auto& prefix : kPrefixes)
        out << "@prefix " << prefix[0] << ": <" << prefix[1] << "> .\n";
    out << "\n";
}

// A Turtle string: quotes and backslashes escaped, control characters dropped.
std::string quoted(const char* text) {
    std::string result = "\"";
    for (const char* c = text; *c; ++c) {
        if (*c == '"' || *c == '\\')
            result += '\\';
        if (static_cast<unsigned char>(*c) >= 0x20)
            result += *c;
    }
    return result + "\"";
}

// A number as a Turtle decimal, exact for every float (nine significant digits).
std::string decimal(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.9g", value);
    std::string result = text;
    if (result.find_first_of(".e") == std::string::npos)
        result += ".0";
    return result;
}

std::string uiUri() {
    return kPluginDescriptor.lv2UiUri;
}

// Releases are even: LV2 reads an odd minor or micro version as a development version, so the
// project's version x.y.z becomes minor 2 * (100x + y) and micro 2z, which keeps their order.
void writeVersion(std::ostream& out) {
    out << "    lv2:minorVersion " << 2 * (kVersionMajor * 100 + kVersionMinor) << " ;\n"
        << "    lv2:microVersion " << 2 * kVersionPatch << " ;\n";
}

void writeAudioPort(std::ostream& out, uint32_t index) {
    const bool input = index < lv2ports::kOutLeft;
    out << "        a lv2:" << (input ? "InputPort" : "OutputPort") << ", lv2:AudioPort ;\n"
        << "        lv2:index " << index << " ;\n"
        << "        lv2:symbol \"" << lv2ports::kAudioSymbols[index] << "\" ;\n"
        << "        lv2:name \"" << lv2ports::kAudioNames[index] << "\"\n";
}

void writeEventPort(std::ostream& out) {
    out << "        a lv2:InputPort, atom:AtomPort ;\n"
        << "        atom:bufferType atom:Sequence ;\n"
        << "        atom:supports midi:MidiEvent, time:Position ;\n"
        << "        lv2:designation lv2:control ;\n"
        << "        lv2:index " << lv2ports::kEvents << " ;\n"
        << "        lv2:symbol \"" << lv2ports::kEventsSymbol << "\" ;\n"
        << "        lv2:name \"Events\"\n";
}

void writeControlPort(std::ostream& out, const ParameterModel& model, int32_t index) {
    char name[128];
    model.name(index, name, sizeof name);
    const ParameterFlags flags = model.flags(index);
    const float fallback = lv2values::portOfInternal(model, index, model.defaultValue(index));
    out << "        a lv2:InputPort, lv2:ControlPort ;\n"
        << "        lv2:index " << lv2ports::portOf(index) << " ;\n"
        << "        lv2:symbol \"" << lv2ports::kControlSymbols[index] << "\" ;\n"
        << "        lv2:name " << quoted(name) << " ;\n"
        << "        lv2:default " << decimal(fallback) << " ;\n"
        << "        lv2:minimum 0.0 ;\n"
        << "        lv2:maximum " << decimal(model.maxPlain(index));
    std::string properties;
    auto property = [&properties](const char* name) {
        properties += (properties.empty() ? "" : ", ") + std::string(name);
    };
    if (model.kind(index) == ParameterKind::Switch)
        property("lv2:toggled");
    if (model.kind(index) == ParameterKind::Menu) {
        property("lv2:integer");
        property("lv2:enumeration");
    }
    if (!flags.onGui || flags.hidden)
        property("pprops:notOnGUI");
    if (!flags.automatable)
        property("pprops:notAutomatic");
    if (!properties.empty())
        out << " ;\n        lv2:portProperty " << properties;
    if (model.kind(index) == ParameterKind::Menu) {
        for (int32_t entry = 0; entry < model.entryCount(index); ++entry) {
            char entryName[128];
            model.entryName(index, entry, entryName, sizeof entryName);
            out << " ;\n        lv2:scalePoint [ rdfs:label " << quoted(entryName)
                << " ; rdf:value " << decimal(entry) << " ]";
        }
    }
    out << "\n";
}

void writeUi(std::ostream& out) {
    out << "<" << uiUri() << ">\n"
        << "    a ui:X11UI ;\n"
        << "    lv2:requiredFeature ui:parent, ui:idleInterface ;\n"
        << "    lv2:optionalFeature ui:touch, ui:resize, ui:noUserResize ;\n"
        << "    lv2:extensionData ui:idleInterface";
    // Hosts tell the UI every control port's value.
    for (int32_t index = 0; index < ParameterModel::count(); ++index)
        out << " ;\n    ui:portNotification [ ui:plugin <" << kPluginDescriptor.lv2Uri
            << "> ; lv2:symbol \"" << lv2ports::kControlSymbols[index]
            << "\" ; ui:protocol ui:floatProtocol ]";
    out << " .\n";
}

} // namespace

std::string presetUri(int program) {
    return std::string(kPluginDescriptor.lv2Uri) + "#program-" + std::to_string(program);
}

void writeManifest(std::ostream& out, const Lv2BundleFiles& files) {
    writePrefixes(out);
    out << "<" << kPluginDescriptor.lv2Uri << ">\n"
        << "    a lv2:Plugin ;\n"
        << "    lv2:binary <" << files.dspBinary << "> ;\n"
        << "    rdfs:seeAlso <" << kPluginFile << "> .\n\n"
        << "<" << uiUri() << ">\n"
        << "    a ui:X11UI ;\n"
        << "    ui:binary <" << files.uiBinary << "> ;\n"
        << "    rdfs:seeAlso <" << kPluginFile << "> .\n";
    for (int program = 1; program <= kFactoryPresets; ++program)
        out << "\n<" << presetUri(program) << ">\n"
            << "    a pset:Preset ;\n"
            << "    lv2:appliesTo <" << kPluginDescriptor.lv2Uri << "> ;\n"
            << "    rdfs:seeAlso <" << kPresetsFile << "> .\n";
}

void writePlugin(std::ostream& out, const RepeatInstance& instance) {
    const ParameterModel model(instance);
    writePrefixes(out);
    out << "<" << kPluginDescriptor.lv2Uri << ">\n"
        << "    a lv2:Plugin, lv2:DelayPlugin, doap:Project ;\n"
        << "    doap:name " << quoted(kPluginDescriptor.name) << " ;\n"
        << "    rdfs:comment " << quoted(kPluginDescriptor.description) << " ;\n"
        << "    doap:license <https://spdx.org/licenses/MIT> ;\n"
        << "    doap:maintainer [ foaf:name " << quoted(kPluginDescriptor.vendor) << " ] ;\n";
    writeVersion(out);
    out << "    lv2:requiredFeature urid:map ;\n"
        << "    lv2:optionalFeature lv2:hardRTCapable, opts:options, bufsz:boundedBlockLength ;\n"
        << "    opts:supportedOption bufsz:maxBlockLength ;\n"
        << "    lv2:extensionData state:interface ;\n"
        << "    ui:ui <" << uiUri() << "> ;\n"
        << "    lv2:port [\n";
    for (uint32_t port = lv2ports::kInLeft; port <= lv2ports::kOutRight; ++port) {
        writeAudioPort(out, port);
        out << "    ] , [\n";
    }
    writeEventPort(out);
    for (int32_t index = 0; index < ParameterModel::count(); ++index) {
        out << "    ] , [\n";
        writeControlPort(out, model, index);
    }
    out << "    ] .\n\n";
    writeUi(out);
}

void writePresets(std::ostream& out, RepeatInstance& instance) {
    const ParameterModel model(instance);
    writePrefixes(out);
    for (int program = 1; program <= kFactoryPresets; ++program) {
        instance.setProgram(program);
        char name[64];
        instance.programName(program, name, sizeof name);
        out << "<" << presetUri(program) << ">\n"
            << "    a pset:Preset ;\n"
            << "    lv2:appliesTo <" << kPluginDescriptor.lv2Uri << "> ;\n"
            << "    rdfs:label " << quoted(name);
        for (int32_t index = 0; index < ParameterModel::count(); ++index)
            out << " ;\n    lv2:port [ lv2:symbol \"" << lv2ports::kControlSymbols[index]
                << "\" ; pset:value "
                << decimal(lv2values::portOfInternal(model, index, instance.parameter(index)))
                << " ]";
        out << " .\n\n";
    }
    instance.setProgram(0);
}

} // namespace lv2data
