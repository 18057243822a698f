function test_build_matlab
% scripts/build_matlab.m, run in this host: it builds every module from the
% sources cmake/modules.txt gives this machine's architecture, and its
% modules give the same bits as those of the CMake build; they run on one
% thread, the transforms on the fft road.
root = fileparts(fileparts(fileparts(mfilename('fullpath'))));
cmake_dir = fileparts(which('truncated_product'));
out = tempname();
mkdir(out);
here = pwd();
cleanup = onCleanup(@() finish(here, out));
cd(root);
addpath(fullfile(root, 'scripts'));
build_matlab(out);

made = dir(fullfile(out, '*.mex'));
expected = dir(fullfile(cmake_dir, '*.mex'));
assert(isequal(sort({made.name}), sort({expected.name})), 'build_matlab made other modules');

rand('seed', 3);
A = rand(40, 30); B = rand(30, 20);
x = 2 * rand(25, 1) - 1;
xi1 = 16 * rand(50, 1) - 8; xi2 = 12 * rand(50, 1) - 6;
f = rand(12, 16) + 1i * rand(12, 16);
P = rand(30, 6); w = rand(6, 1); c = rand(6, 1) + 1i * rand(6, 1);
run_all = @() {truncated_product(A, B, 7), legendre_table(x, 9), ...
               nufft2_forward(xi1, xi2, f), nufft2_adjoint(xi1, xi2, f(1:50).', 16, 12), ...
               paired_products(A(:, 1:30), A(1:20, :), P, 6, w, c)};
before = run_all();
addpath(out);
clear truncated_product legendre_table nufft2_forward nufft2_adjoint paired_products
assert(strcmp(fileparts(which('truncated_product')), out), 'the new modules are not on the path');
after = run_all();
for k = 1:numel(before)
  assert(isequal(before{k}, after{k}), 'result %d differs from the CMake build', k);
end
for m = {made.name}
  [~, name] = fileparts(m{1});
  text = feval(name, '-info');
  assert(! isempty(regexp(text, '(?m)^threads: not built in$', 'once')), '%s: %s', name, text);
  assert(strncmp(name, 'nufft2', 6) == ! isempty(regexp(text, '(?m)^host road: fft$', 'once')), ...
         '%s: %s', name, text);
end
disp('build_matlab: every module built, same results');
end

function finish(here, out)
cd(here);
rmpath(out);
clear truncated_product legendre_table nufft2_forward nufft2_adjoint paired_products
rmdir(out, 's');
end
