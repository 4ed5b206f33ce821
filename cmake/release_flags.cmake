# The hardening flags of every binary the project ships, in one place: the
# Linux program in the .deb and the .tar.gz, and the two .exe files in the
# zips.  The tests and the in-memory benchmark are built the same way, so
# that they test and time the code as shipped.  The sanitizer and fuzz
# builds keep their own instrumentation instead (REPORT_FILTER_RELEASE_FLAGS
# is off there): _FORTIFY_SOURCE and the stack protector would only duplicate
# what AddressSanitizer checks, and change the code it sees.
#
# .ci/packages checks each packaged binary for what these ask for.

include(CheckCXXSourceCompiles)
include(CheckPIESupported)

# _FORTIFY_SOURCE=3 checks the sizes of buffers known only at run time too;
# it needs the compiler's __builtin_dynamic_object_size (GCC 12, clang 9),
# else level 2 checks the sizes known when compiling.
check_cxx_source_compiles("
  int main(int count, char**) {
    char buffer[16];
    return static_cast<int>(__builtin_dynamic_object_size(buffer + count, 0));
  }" report_filter_has_dynamic_object_size)
if(report_filter_has_dynamic_object_size)
  set(fortify_level 3)
else()
  set(fortify_level 2)
endif()
# Fortified calls need the optimiser's knowledge of sizes; without it the C
# library warns and checks nothing.  Any level the compiler sets by itself
# gives way to this one.
add_compile_options(-U_FORTIFY_SOURCE
  $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=${fortify_level}>)

# A canary in every function with an array or an address taken.  On Windows
# its library (libssp) is linked in statically, with the rest (-static in
# CMakeLists.txt), so the .exe still needs nothing but Windows' own DLLs;
# the link needs the option to add that library.
add_compile_options(-fstack-protector-strong)
add_link_options(-fstack-protector-strong)

# Paths of the two folders never reach a binary: two builds of one commit in
# different folders give the same bytes.
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=
                    -ffile-prefix-map=${CMAKE_BINARY_DIR}/=)

if(WIN32)
  # Asked for, not left to the linker's defaults: relocatable at a random
  # address (ASLR), data never executable (DEP).
  add_link_options(-Wl,--dynamicbase -Wl,--nxcompat)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    # Randomised over the whole 64-bit address space.
    add_link_options(-Wl,--high-entropy-va)
  else()
    # 4 GiB of address space on 64-bit Windows instead of 2: longer lines fit.
    add_link_options(-Wl,--large-address-aware)
  endif()
else()
  # Position-independent executables, so that ASLR moves the program too.
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  # A stack growing over a guard page faults instead of running into the heap.
  add_compile_options(-fstack-clash-protection)
  # Relocations resolved at the start, then read-only (full RELRO).
  add_link_options(-Wl,-z,relro -Wl,-z,now)
  # Control-flow protection: only what can take effect on the systems the
  # packages are for (Debian 12: Linux 6.1, glibc 2.36).
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    # None on x86-64.  A CET mark (IBT, SHSTK) takes effect only where every
    # object of the program carries it, the C library's start files too, and
    # where the C library and kernel switch the feature on: Debian 12's start
    # files carry no mark and its kernel and C library enable neither, so the
    # end-branch instructions and marks would be claims that never act.
    # Said explicitly, whatever the compiler's own default.
    add_compile_options(-fcf-protection=none)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    # Return addresses signed and checked (pointer authentication): it needs
    # no mark, and runs on every processor with PAC under a kernel that
    # enables it (Linux 5.0 and later do); elsewhere its instructions are
    # no-ops.  No BTI: the kernel guards a program's pages only when the
    # program is marked, which the linker does only when every object is,
    # and Debian 12's start files are not.
    add_compile_options(-mbranch-protection=pac-ret)
  endif()
endif()
