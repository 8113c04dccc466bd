# Finishes the LV2 bundle after JUCE 7.0.5's manifest helper: corrects the Turtle it writes, so
# that the bundle validates against the installed LV2 vocabularies, and adds the factory presets.
#   cmake -DBUNDLE=<path to .lv2 folder> -DURI=<plug-in URI> -DPRESETS_TOOL=<tw_lv2presets> -P Lv2Turtle.cmake
# The helper truncates and rewrites manifest.ttl, dsp.ttl and ui.ttl each time it runs, and it runs
# in the same post-build step just before this script, so every edit starts from JUCE's own text.
# Every edit must therefore find the text it expects: a JUCE whose output differs, or a bundle
# that was already edited, fails the build here rather than shipping unfixed or doubled Turtle.

cmake_minimum_required(VERSION 3.22)

if(NOT BUNDLE OR NOT URI OR NOT PRESETS_TOOL)
    message(FATAL_ERROR "Lv2Turtle.cmake needs BUNDLE, URI and PRESETS_TOOL")
endif()

function(tw_turtle_replace file old new)
    file(READ "${file}" content)
    string(FIND "${content}" "${old}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${file}: expected text not found:\n${old}")
    endif()
    string(REPLACE "${old}" "${new}" content "${content}")
    file(WRITE "${file}" "${content}")
endfunction()

function(tw_turtle_remove file old)
    tw_turtle_replace("${file}" "${old}" "")
endfunction()

# The text as a regular expression that matches exactly that text.
function(tw_regex_escape text out)
    string(REGEX REPLACE "([][.*+?^$(){}|\\\\])" "\\\\\\1" escaped "${text}")
    set(${out} "${escaped}" PARENT_SCOPE)
endfunction()

set(dsp "${BUNDLE}/dsp.ttl")
set(ui "${BUNDLE}/ui.ttl")
set(manifest "${BUNDLE}/manifest.ttl")
foreach(f IN ITEMS "${dsp}" "${ui}" "${manifest}")
    if(NOT EXISTS "${f}")
        message(FATAL_ERROR "Lv2Turtle.cmake: ${f} is missing")
    endif()
endforeach()

# doap:maintainer and doap:release describe a doap:Project; the plug-in is one. Its classes file it
# for hosts: a modulation effect (chorus and phaser are the vocabulary's modulators) whose stages
# are also delays (up to 100 ms driver and 500 ms chorus delays, the echo presets).
tw_turtle_replace("${dsp}" "<${URI}>\n\tui:ui <${URI}:UI> ;\n\ta lv2:Plugin ;"
                           "<${URI}>\n\tui:ui <${URI}:UI> ;\n\ta lv2:Plugin , lv2:ModulatorPlugin , lv2:ChorusPlugin , lv2:PhaserPlugin , lv2:DelayPlugin , doap:Project ;")

# With no company e-mail JUCE writes an empty IRI, which resolves to dsp.ttl itself.
tw_turtle_remove("${dsp}" "\t\tfoaf:mbox <> ;\n")

# lv2:portProperty applies to ports only. A parameter says it is a switch by its range, atom:Bool,
# which hosts show as a toggle (JUCE's plug-in side reads the host's Bool values); the switches
# keep their two scale points. JUCE marks exactly its boolean parameters this way, and each of
# them must have the form below. (Counted patterns hold no ";", at which CMake splits lists.)
file(READ "${dsp}" content)
string(REGEX MATCHALL "lv2:enumeration , lv2:toggled" marked "${content}")
string(REGEX MATCHALL "atom:Bool" bools "${content}")
list(LENGTH marked switch_count)
list(LENGTH bools bool_count)
string(REGEX REPLACE
    "\trdfs:range atom:Float ;\n(\tlv2:default [01] ;\n\tlv2:minimum 0 ;\n\tlv2:maximum 1)\t ;\n\tlv2:portProperty lv2:enumeration , lv2:toggled ;\n"
    "\trdfs:range atom:Bool ;\n\\1 ;\n" content "${content}")
string(REGEX MATCHALL "rdfs:range atom:Bool" converted "${content}")
list(LENGTH converted converted_count)
if(switch_count EQUAL 0 OR NOT bool_count EQUAL 0 OR NOT converted_count EQUAL switch_count)
    message(FATAL_ERROR "${dsp}: expected text not found: ${switch_count} switch parameters, ${converted_count} of them as expected")
endif()
file(WRITE "${dsp}" "${content}")

# The UI's lists mix up features and extension data: ui:noUserResize is a feature and
# opts:interface is extension data (both are listed correctly in the other list too).
tw_turtle_replace("${ui}" "\t\topts:interface ,\n\t\tui:noUserResize ,\n\t\tui:resize ;"
                          "\t\topts:interface ,\n\t\tui:resize ;")
tw_turtle_replace("${ui}" "\t\tui:noUserResize ,\n\t\topts:interface ,\n\t\topts:options ;"
                          "\t\tui:noUserResize ,\n\t\topts:options ;")

# JUCE makes a preset of the one host program. It carries only the program's index under an
# undeclared property, and choosing it changes nothing; its label is the current preset's name
# ("Default" in the helper's fresh instance), which the factory presets below list already.
tw_regex_escape("${URI}" uri_pattern)
set(program_preset_pattern
    "\n<${uri_pattern}:preset1>\n\ta pset:Preset ;\n\tlv2:appliesTo <${uri_pattern}> ;\n\trdfs:label \"[^\"\n]*\" ;\n\tstate:state \\[ <${uri_pattern}:Program> \"0\"\\^\\^xsd:int ; \\] \\.\n")
file(READ "${manifest}" content)
string(REGEX MATCH "${program_preset_pattern}" program_preset "${content}")
if(program_preset STREQUAL "")
    message(FATAL_ERROR "${manifest}: the preset JUCE derives from the program is not there as expected")
endif()
string(REPLACE "${program_preset}" "" content "${content}")
if(content MATCHES "pset:Preset")
    message(FATAL_ERROR "${manifest}: JUCE lists more presets than the one program")
endif()
string(REGEX REPLACE "\n+$" "\n" content "${content}")
file(WRITE "${manifest}" "${content}")

# The factory presets: presets.ttl and their entries in the manifest.
execute_process(COMMAND "${PRESETS_TOOL}" "${BUNDLE}" "${URI}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "Lv2Turtle.cmake: ${PRESETS_TOOL} failed (${result})")
endif()
