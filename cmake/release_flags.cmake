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
  # Control-flow protection where the processor has it: indirect branches
  # only to marked targets, and returns checked (CET on x86-64; BTI and
  # pointer authentication on arm64).  The marks cost no instruction on a
  # processor without the feature.
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    add_compile_options(-fcf-protection=full)
    # The linker marks the program only where every object is marked, and
    # Debian 12's C start files (crti.o and the like) are not, though their
    # code keeps calls and returns paired: the shadow stack is claimed for
    # them.  IBT is not: their _init, which the loader calls indirectly,
    # has no end-branch instruction.  Start files that carry both marks
    # give the program both without this.
    add_link_options(-Wl,-z,shstk)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    # Not forced at the link (-z force-bti) for the same reason as IBT: the
    # start files' _init has no BTI landing pad, and a processor with BTI
    # would fault on the loader's call of it.
    add_compile_options(-mbranch-protection=standard)
  endif()
endif()
