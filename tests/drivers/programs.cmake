# Test-only programs that the integration tests start as real processes. They are defined before
# the test programs: the build starts the compiling it can do in the order the targets were
# defined, and defined after them, the desktop's driver was compiled last and held up the links of
# the programs that start it.

# A peer of the p2p tests in a process of its own.
add_executable(kavri-p2p-peer ${CMAKE_CURRENT_LIST_DIR}/p2p_peer.cpp)
target_link_libraries(kavri-p2p-peer PRIVATE kavri_engine)
set_target_properties(kavri-p2p-peer PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

# The port mapper against a real gateway: maps the port given on its command line, renews, removes
# the mapping on exit.
add_executable(kavri-port-mapping-driver ${CMAKE_CURRENT_LIST_DIR}/port_mapping_driver.cpp)
target_link_libraries(kavri-port-mapping-driver PRIVATE kavri_engine)
set_target_properties(kavri-port-mapping-driver PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                      ${PROJECT_BINARY_DIR})

# The desktop's single-instance guard in a process of its own, for the two-process tests.
add_executable(kavri-ui-shell-instance ${CMAKE_CURRENT_LIST_DIR}/ui_shell_instance.cpp)
target_link_libraries(kavri-ui-shell-instance PRIVATE kavri_ui)
set_target_properties(kavri-ui-shell-instance PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                      ${PROJECT_BINARY_DIR})

# Starts one child like the desktop does and waits to be killed, for the orphan test.
add_executable(kavri-ui-process-orphan ${CMAKE_CURRENT_LIST_DIR}/ui_process_orphan.cpp)
target_link_libraries(kavri-ui-process-orphan PRIVATE kavri_ui)
set_target_properties(kavri-ui-process-orphan PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                      ${PROJECT_BINARY_DIR})

# The desktop platform tests' notification service and file manager on their own session bus.
add_executable(kavri-dbus-stub ${CMAKE_CURRENT_LIST_DIR}/dbus_stub.cpp)
target_link_libraries(kavri-dbus-stub PRIVATE Qt6::DBus)
set_target_properties(kavri-dbus-stub PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

# A whole desktop without a screen, commanded over standard input, for the LAN tests that run two
# desktops in two network namespaces.
add_executable(kavri-desktop-driver ${CMAKE_CURRENT_LIST_DIR}/desktop_driver.cpp)
target_link_libraries(kavri-desktop-driver PRIVATE kavri_ui)
set_target_properties(kavri-desktop-driver PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                      ${PROJECT_BINARY_DIR})

# The WAN benchmark's user-space delay line (a TUN device in each of two namespaces), for the labs
# that need a path longer than a veth pair, and whose control file breaks the path (a black hole, a
# cut) for the tests of the path's faults.
add_executable(kavri-delayline ${PROJECT_SOURCE_DIR}/bench/wan/delayline.c)
set_target_properties(kavri-delayline PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

# Each driver is one file that parses the whole engine's or desktop's headers: it reuses the
# headers its library already precompiled.
foreach(driver kavri-p2p-peer kavri-port-mapping-driver)
  kavri_precompile(${driver} kavri_engine)
endforeach()
foreach(driver kavri-ui-shell-instance kavri-ui-process-orphan kavri-desktop-driver)
  kavri_precompile(${driver} kavri_ui)
endforeach()

