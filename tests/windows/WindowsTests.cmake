# The Windows tests (the windows-tests preset), run under Wine by scripts/test-windows.sh: the unit
# tests that need no Linux-only tool, and checks of the products this folder builds (its VST3
# module against the Linux build's, its editor, its installer). CTest's environment names the
# Wine prefix; every test runs in one Wine session, started first and ended last.
set(tw_windows_test_scripts "${CMAKE_CURRENT_SOURCE_DIR}/windows")
add_test(NAME WineSessionStart COMMAND bash "${tw_windows_test_scripts}/wine-session.sh" start)
add_test(NAME WineSessionStop COMMAND bash "${tw_windows_test_scripts}/wine-session.sh" stop)
set_tests_properties(WineSessionStart PROPERTIES FIXTURES_SETUP wine TIMEOUT 120 LABELS windows)
set_tests_properties(WineSessionStop PROPERTIES FIXTURES_CLEANUP wine LABELS windows)
set(tw_test_fixtures wine)

tw_add_test_binary(tw_dsp_tests dsp)
tw_add_test_binary(tw_processor_tests processor)
tw_add_test_binary(tw_preset_tests presets)
tw_add_test_binary(tw_factory_tests factory LIBRARIES tw_presetgen_core)

set(TW_LINUX_BUILD_DIR "" CACHE PATH "The tests preset's build folder, whose VST3 the Windows one is compared with")
set(tw_windows_bundle "${CMAKE_BINARY_DIR}/Tanglewave_artefacts/Release/VST3/${TW_PRODUCT_NAME}.vst3")
set(tw_linux_bundle "${TW_LINUX_BUILD_DIR}/Tanglewave_artefacts/Release/VST3/${TW_PRODUCT_NAME}.vst3")
set(tw_windows_work "${CMAKE_CURRENT_BINARY_DIR}/windows-work")

# What the modules import: Windows system DLLs only (no MinGW runtime DLL ships).
add_test(NAME WindowsImports
    COMMAND bash "${tw_windows_test_scripts}/imports.sh"
            "$<TARGET_FILE:Tanglewave_VST3>" "$<TARGET_FILE:Tanglewave_Standalone>")
add_test(NAME WindowsVst3AgainstLinux
    COMMAND bash "${tw_windows_test_scripts}/cross-platform.sh"
            "${TW_LINUX_BUILD_DIR}/tests/tw_vst3_module_tests" "${tw_linux_bundle}"
            "$<TARGET_FILE:tw_vst3_module_tests>" "${tw_windows_bundle}" "${tw_windows_work}/cross-platform")
add_test(NAME WindowsEditor
    COMMAND bash "${tw_windows_test_scripts}/editor.sh"
            "$<TARGET_FILE:tw_vst3_module_tests>" "${tw_windows_bundle}" "${tw_windows_work}/editor")
add_test(NAME WindowsInstaller
    COMMAND bash "${tw_windows_test_scripts}/installer.sh"
            "${CMAKE_BINARY_DIR}/${TW_INSTALLER_NAME}" "$<TARGET_FILE:tw_vst3_module_tests>"
            "${tw_windows_bundle}" "${tw_windows_work}/installer")
set_tests_properties(WindowsImports WindowsVst3AgainstLinux WindowsEditor WindowsInstaller PROPERTIES
    LABELS windows TIMEOUT 600 FIXTURES_REQUIRED wine)
# The installer test makes a prefix of its own; the others share the one CTest names. The editor's
# photographs show the whole display: no other window may open meanwhile.
set_tests_properties(WindowsEditor PROPERTIES RUN_SERIAL TRUE)
