# The README's two commands, `make run` and `make test`, plus helpers.
BUILD ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release
JOBS ?= $(shell nproc)

WINDOWS_BUILD ?= build-windows

.PHONY: all deps deps-test build run test bench test-asan fuzz package format clean \
	windows test-windows windows-installer

all: build

deps:
	@scripts/install-deps

deps-test:
	@scripts/install-deps test

# `make run` and `make build` configure the program alone, which needs no test tools; `make test`
# and `make test-windows` (which compares with the Linux build's test programs) turn the tests
# on in the same folder.
TESTING ?= OFF
test test-windows: TESTING = ON

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) -DBUILD_TESTING=$(TESTING)

build: deps $(BUILD)/build.ninja
	@if [ $(TESTING) = ON ] && ! grep -qx 'BUILD_TESTING:BOOL=ON' $(BUILD)/CMakeCache.txt; then \
	    cmake -S . -B $(BUILD) -DBUILD_TESTING=ON; \
	fi
	cmake --build $(BUILD) -j $(JOBS)

# Opens the window; with no display it renders it after a demonstration calculation.
run: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target mirelo
	@# A session without a runtime folder (a root shell, a container) gets one of its own, so Qt
	@# has nothing to warn about in English.
	@if [ -z "$$XDG_RUNTIME_DIR" ]; then \
	    export XDG_RUNTIME_DIR="$(CURDIR)/$(BUILD)/runtime"; \
	    mkdir -p "$$XDG_RUNTIME_DIR" && chmod 700 "$$XDG_RUNTIME_DIR"; \
	fi; \
	if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	    QT_QPA_PLATFORM=offscreen $(BUILD)/mirelo --snapshot $(BUILD)/mirelo.png && \
	    echo "No display: the window after a demonstration calculation is in $(BUILD)/mirelo.png"; \
	else \
	    $(BUILD)/mirelo; \
	fi

test: deps-test build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench:
	@MIRELO_EXTRA_DEPS=1 scripts/install-deps test
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build build-bench -j $(JOBS) --target mirelo_bench
	QT_QPA_PLATFORM=offscreen build-bench/bench/mirelo_bench

test-asan:
	@MIRELO_EXTRA_DEPS=1 scripts/install-deps test
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMIRELO_SANITIZE=ON
	cmake --build build-asan -j $(JOBS)
	cd build-asan && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

fuzz:
	@MIRELO_EXTRA_DEPS=1 scripts/install-deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRELO_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS) --target fuzzers
	scripts/run-fuzzers build-fuzz

# The Debian package, built with Debian's hardening flags and checked by lintian.
package:
	@MIRELO_PACKAGE_DEPS=1 scripts/install-deps
	export DEB_BUILD_MAINT_OPTIONS=hardening=+all; \
	cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release \
	    -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
	    -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)"
	cmake --build build-package -j $(JOBS) --target mirelo mirelo_packaging_files
	rm -f build-package/mirelo_*.deb
	cd build-package && cpack -G DEB
	lintian --fail-on error --display-info build-package/mirelo_*.deb
	@echo "The package: $$(ls build-package/mirelo_*.deb)"

format:
	@MIRELO_EXTRA_DEPS=1 scripts/install-deps
	clang-format -i $$(git ls-files '*.cpp' '*.h')

# Mirelo for Windows, cross-built with mingw-w64 against Qt built once from Debian's source
# into a cache outside the clone (scripts/windows/build-qt, $$MIRELO_QT_WINDOWS).
# Each step says which one failed and passes its own exit status on. build-qt prints the Qt
# prefix alone on its standard output, its messages on standard error.
windows:
	@scripts/install-deps windows || \
	    { s=$$?; echo "make windows: scripts/install-deps windows failed" >&2; exit $$s; }
	@qt=$$(scripts/windows/build-qt) || \
	    { s=$$?; echo "make windows: Qt for Windows was not built (scripts/windows/build-qt)" >&2; exit $$s; }; \
	[ -f "$$qt/lib/cmake/Qt6/qt.toolchain.cmake" ] || \
	    { echo "make windows: build-qt named '$$qt', which holds no Qt" >&2; exit 1; }; \
	echo "make windows: Qt for Windows in $$qt"; \
	cmake -S . -B $(WINDOWS_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	    -DCMAKE_TOOLCHAIN_FILE=$$qt/lib/cmake/Qt6/qt.toolchain.cmake \
	    -DQT_CHAINLOAD_TOOLCHAIN_FILE=$(CURDIR)/scripts/windows/mingw-w64.cmake \
	    -DMIRELO_LINUX_BUILD=$(CURDIR)/$(BUILD) || \
	    { s=$$?; echo "make windows: configuring $(WINDOWS_BUILD) failed" >&2; exit $$s; }
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) || \
	    { s=$$?; echo "make windows: building $(WINDOWS_BUILD) failed" >&2; exit $$s; }

windows-installer: windows
	cmake --build $(WINDOWS_BUILD) --target windows_installer

# The test suite under Wine, the installer installed and removed under Wine, and the Windows
# build's texts against the Linux build's.
test-windows: windows-installer build
	scripts/windows/test-windows $(WINDOWS_BUILD)

clean:
	rm -rf $(BUILD) build-bench build-asan build-fuzz build-package $(WINDOWS_BUILD)
