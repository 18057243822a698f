function build_matlab(outdir)
% BUILD_MATLAB  Builds the five modules with MATLAB's mex (gcc or clang).
%   Run from the project root: build_matlab  puts each module into toolbox/,
%   beside its help file; build_matlab(DIR) puts them into DIR.  The kernels
%   are compiled once and linked into every module.  Arrays cross the
%   boundary with 32-bit sizes (-compatibleArrayDims), the separate-plane
%   API the entries use.  No target flags: vector code is chosen at run
%   time; -ffp-contract=off keeps every rounding as the arithmetic defines,
%   -frounding-math keeps it in the caller's rounding mode.
if nargin < 1, outdir = 'toolbox'; end
flags = {'-compatibleArrayDims', ...
         'CXXFLAGS=$CXXFLAGS -std=c++17 -O2 -ffp-contract=off -fno-fast-math -frounding-math', '-I.'};
entries = {'adjoint/nufft2_adjoint.cpp', 'forward/nufft2_forward.cpp', ...
           'dense/paired_products.cpp', 'dense/legendre_table.cpp', ...
           'dense/truncated_product.cpp'};
kernels = {};
for d = {'common', 'reference', 'adjoint', 'forward', 'dense'}
  files = dir(fullfile(d{1}, '*.cpp'));
  for k = 1:numel(files)
    f = [d{1} '/' files(k).name];
    if ~any(strcmp(f, entries)), kernels{end+1} = f; end %#ok<AGROW>
  end
end
objdir = tempname;
mkdir(objdir);
cleanup = onCleanup(@() rmdir(objdir, 's'));
mex('-c', flags{:}, '-outdir', objdir, kernels{:});
objects = dir(fullfile(objdir, '*.o*'));
objects = fullfile(objdir, {objects.name});
for k = 1:numel(entries)
  mex(flags{:}, '-outdir', outdir, entries{k}, objects{:});
end
end
