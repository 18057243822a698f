% The transforms of both host roads in one Octave process give the same
% bits: each case through the modules under test, then through those of
% the other road (GAUSSGRID_TEST_OTHER_ROAD_DIR), compared with isequal.
1;

function out = run_cases(cases)
  out = cell(rows(cases), 1);
  for n = 1:rows(cases)
    [kind, K, N1, N2, tol, real_data, seed] = cases{n, :};
    rand('seed', seed);  randn('seed', seed);
    x1 = (rand(K, 1) - 0.5) * 3 * N1;  x2 = (rand(K, 1) - 0.5) * 3 * N2;
    if strcmp(kind, 'adjoint')
      d = randn(K, 1);
      if ! real_data, d = d + 1i * randn(K, 1); end
      args = {x1, x2, d, N1, N2};
      f = @nufft2_adjoint;
    else
      d = randn(N2, N1);
      if ! real_data, d = d + 1i * randn(N2, N1); end
      args = {x1, x2, d};
      f = @nufft2_forward;
    end
    if tol > 0, args{end + 1} = tol; end
    out{n} = f(args{:});
  end
end

other = getenv('GAUSSGRID_TEST_OTHER_ROAD_DIR');
if isempty(other) || ! exist(fullfile(other, 'nufft2_forward.mex'), 'file')
  error('test_roads: GAUSSGRID_TEST_OTHER_ROAD_DIR names no folder of transform modules');
end
fftw('threads', 1);
cases = {
  'adjoint', 2000, 32, 24, 0, false, 1;
  'adjoint', 2000, 17, 9, 1e-5, true, 2;
  'adjoint', 0, 8, 6, 0, false, 3;
  'forward', 2000, 32, 24, 0, false, 4;
  'forward', 2000, 17, 9, 1e-5, true, 5;
  'forward', 0, 8, 6, 0, false, 6;
  'forward', 30000, 64, 64, 1e-9, false, 7;
};
[mine, theirs] = run_with_both(@run_cases, cases, other);
failures = {};
for n = 1:rows(cases)
  if ! isequal(size(mine{n}), size(theirs{n})) || ! isequal(mine{n}, theirs{n})
    failures{end + 1} = sprintf('case %d (%s, K = %d, %d x %d): the roads differ', n, ...
                                cases{n, 1}, cases{n, 2}, cases{n, 4}, cases{n, 3});
  end
end
printf('test_roads: %d cases on both roads, %d differ\n', rows(cases), numel(failures));
if ! isempty(failures)
  error('test_roads:\n  %s', strjoin(failures, '\n  '));
end
