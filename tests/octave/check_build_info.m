function check_build_info
% What the modules of this build say about their threads and host road
% (each module's '-info' text, as gaussgrid_info reads it) is what the
% build was configured with: GAUSSGRID_TEST_THREADS is "openmp" (threads
% built in), "no OpenMP" (threads asked for, the compiler had none: one
% thread) or "off"; GAUSSGRID_TEST_ROAD the transforms' host road; the
% layout of the transforms' complex values.  The
% transforms then run and give the exact sums to their accuracy.
expected = struct('openmp', 'built in, ', 'no_OpenMP', 'no OpenMP, 1 available', ...
                  'off', 'not built in');
key = strrep(getenv('GAUSSGRID_TEST_THREADS'), ' ', '_');
assert(isfield(expected, key), 'GAUSSGRID_TEST_THREADS is "%s"', key);
want = expected.(key);
road = getenv('GAUSSGRID_TEST_ROAD');
for m = {'nufft2_adjoint', 'nufft2_forward', 'paired_products', 'legendre_table', ...
         'truncated_product'}
  text = feval(m{1}, '-info');
  threads = regexp(text, '(?m)^threads: (.*)$', 'tokens', 'once');
  assert(numel(threads) == 1 && strncmp(threads{1}, want, numel(want)), ...
         '%s says threads "%s", expected "%s..."', m{1}, strjoin(threads, ''), want);
  if strncmp(m{1}, 'nufft2', 6)
    assert(! isempty(regexp(text, ['(?m)^host road: ' road '$'], 'once')), ...
           '%s is not on the %s road:\n%s', m{1}, road, text);
  end
end
info = gaussgrid_info();
assert(strncmp(info.threads, want, numel(want)), 'gaussgrid_info shows threads "%s"', info.threads);
assert(strcmp(info.host_road, road), 'gaussgrid_info shows the road "%s"', info.host_road);
% The transforms take complex values interleaved when the build made the
% separate-plane ones beside them (GAUSSGRID_TEST_PLANES_DIR), else planes.
layout = 'separate planes';
if ! isempty(getenv('GAUSSGRID_TEST_PLANES_DIR')), layout = 'interleaved'; end
assert(strcmp(info.complex_values, layout), 'gaussgrid_info shows complex values "%s", expected "%s"', ...
       info.complex_values, layout);

rand('seed', 5);
K = 3000;  N1 = 24;  N2 = 17;
x1 = (rand(K, 1) - 0.5) * N1;  x2 = (rand(K, 1) - 0.5) * N2;
d = rand(K, 1) + 1i * rand(K, 1);
F = nufft2_adjoint(x1, x2, d, N1, N2);
E = direct_adjoint(x1, x2, d, N1, N2);
assert(max(abs(F(:) - E(:))) < 1e-10 * max(abs(E(:))), 'the adjoint is off');
t = nufft2_forward(x1, x2, E);
u = direct_forward(x1, x2, E);
assert(max(abs(t - u)) < 1e-10 * max(abs(u)), 'the forward transform is off');
printf('threads: %s; host road: %s\n', info.threads, info.host_road);
end
