function build_matlab(outdir)
% BUILD_MATLAB  Builds the five modules with the host's mex.
%   Run from the project root: build_matlab  puts each module into toolbox/,
%   beside its help file; build_matlab(DIR) puts them into DIR.  The modules
%   and their sources come from cmake/modules.txt: the kernel sources marked
%   `any` and those of this machine's architecture (x86_64 or aarch64; on any
%   other only the reference kernels) are compiled once and linked into
%   every module.
%
%   MATLAB's mex with gcc (Linux), MinGW-w64 (Windows) or clang (macOS):
%   arrays cross the boundary with 32-bit sizes (-compatibleArrayDims), the
%   separate-plane API.  The transforms can also be built for interleaved
%   complex values (MX_HAS_INTERLEAVED_COMPLEX, host/complex_values.h),
%   which Octave's CMake build and package use; that is tested in Octave
%   only, so this build keeps separate planes for every module.  In Octave
%   the same build runs through mkoctfile --mex.  No target flags: vector code is chosen at run
%   time; -ffp-contract=off keeps every rounding as the arithmetic defines,
%   -frounding-math keeps it in the caller's rounding mode.
%
%   The transforms take the fft host road (the host's FFT alone; the same
%   bits as the parts road, and no user function shadowing fftshift or sort
%   is called).  No OpenMP: every call runs on the calling thread.  MATLAB
%   runs its own OpenMP runtime in its process, and a module linked against
%   the compiler's runtime (GCC's, or none with Apple's clang) would put a
%   second one beside it; the threaded modules are what the Octave package
%   and CMake build.
if nargin < 1, outdir = 'toolbox'; end
[names, entries, kernels] = read_manifest(fullfile('cmake', 'modules.txt'), architecture());
cxxflags = '-std=c++17 -O2 -ffp-contract=off -fno-fast-math -frounding-math';
road = '-DGAUSSGRID_HOST_ROAD=fft';
in_octave = exist('OCTAVE_VERSION', 'builtin') ~= 0;

objdir = tempname;
mkdir(objdir);
cleanup = onCleanup(@() rmdir(objdir, 's'));
if in_octave
  saved = getenv('CXXFLAGS');
  restore = onCleanup(@() setenv('CXXFLAGS', saved));
  setenv('CXXFLAGS', cxxflags);
end

% Each kernel source into an object of its own: sources of different
% folders may share a file name (reference/spread.cpp, adjoint/spread.cpp).
objects = cell(1, numel(kernels));
for k = 1:numel(kernels)
  [folder, base] = fileparts(kernels{k});
  where = fullfile(objdir, folder);
  if ~exist(where, 'dir'), mkdir(where); end
  if in_octave
    objects{k} = fullfile(where, [base '.o']);
    run_mkoctfile('--mex', '-c', '-I.', kernels{k}, '-o', objects{k});
  else
    mex('-c', '-compatibleArrayDims', ['CXXFLAGS=$CXXFLAGS ' cxxflags], '-I.', ...
        '-outdir', where, kernels{k});
    made = dir(fullfile(where, [base '.o*']));
    objects{k} = fullfile(where, made(1).name);
  end
end

if ~exist(outdir, 'dir'), mkdir(outdir); end
for k = 1:numel(names)
  if in_octave
    run_mkoctfile('--mex', '-I.', road, '-o', fullfile(outdir, [names{k} '.mex']), entries{k}, ...
                  objects{:});
  else
    mex('-compatibleArrayDims', ['CXXFLAGS=$CXXFLAGS ' cxxflags], '-I.', road, '-outdir', outdir, ...
        '-output', names{k}, entries{k}, objects{:});
  end
end
end

function arch = architecture()
% x86_64, aarch64, or '' for any other machine.  MATLAB's computer gives
% GLNXA64, PCWIN64, MACI64 or MACA64; Octave's the GNU host type.
c = lower(computer());
if strcmp(c, 'maca64') || strncmp(c, 'aarch64', 7) || strncmp(c, 'arm64', 5)
  arch = 'aarch64';
elseif any(strcmp(c, {'glnxa64', 'pcwin64', 'maci64'})) || strncmp(c, 'x86_64', 6)
  arch = 'x86_64';
else
  arch = '';
end
end

function [names, entries, kernels] = read_manifest(file, arch)
% The modules (names, entry sources) and the kernel sources for arch.
text = fileread(file);
lines = regexp(text, '\r?\n', 'split');
names = {};
entries = {};
kernels = {};
for k = 1:numel(lines)
  fields = regexp(strtrim(lines{k}), '\s+', 'split');
  if numel(fields) ~= 3 || isempty(fields{1}) || fields{1}(1) == '#', continue; end
  switch fields{1}
    case 'module'
      names{end + 1} = fields{2}; %#ok<AGROW>
      entries{end + 1} = fields{3}; %#ok<AGROW>
    case 'kernel'
      if strcmp(fields{2}, 'any') || strcmp(fields{2}, arch)
        kernels{end + 1} = fields{3}; %#ok<AGROW>
      end
  end
end
if isempty(names) || isempty(kernels)
  error('build_matlab: no modules or kernel sources in %s', file);
end
end

function run_mkoctfile(varargin)
[out, status] = mkoctfile(varargin{:});
if status ~= 0
  error('build_matlab: mkoctfile %s failed:\n%s', strjoin(varargin, ' '), out);
end
end
