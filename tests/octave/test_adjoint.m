% nufft2_adjoint in the real host: accuracy against the direct sum, the
% precision switch, periodicity, argument forms and the error messages.
1;
rand('seed', 3); randn('seed', 3);
% N1, N2, K, periods, tol ([] = default), bound
cases = {16, 12, 200, 1, [], 1e-10;
         12, 16, 150, 3, [], 1e-10;
         30, 40, 300, 1, 1e-9, 1e-9;
         16, 12, 200, 1, 1e-5, 1e-5;
         40, 24, 300, 2, 1e-7, 5e-6;
         15, 9, 100, 1, [], 1e-10;     % odd sizes
         3, 2, 50, 2, [], 1e-10};      % grid narrower than the window
for n = 1:rows(cases)
  [N1, N2, K, periods, tol, bound] = cases{n, :};
  x1 = [(rand(K, 1) - 0.5) * N1 * periods; -N1/2; N1/2; N1/2];
  x2 = [(rand(K, 1) - 0.5) * N2 * periods; N2/2; -N2/2; 0];
  d = randn(K + 3, 1) + 1i * randn(K + 3, 1);
  if isempty(tol)
    F = nufft2_adjoint(x1, x2, d, N1, N2);
  else
    F = nufft2_adjoint(x1, x2, d, N1, N2, tol);
  end
  assert(size(F), [N2, N1]);
  E = direct_adjoint(x1, x2, d, N1, N2);
  err = max(abs(F(:) - E(:))) / max(abs(E(:)));
  assert(err < bound, 'case %d: error %g above %g', n, err, bound);
end

% Real data, x given as a matrix and a row; whole-period shifts.
x1 = (rand(4, 5) - 0.5) * 8;  x2 = (rand(1, 20) - 0.5) * 6;  d = randn(20, 1);
F = nufft2_adjoint(x1, x2, d, 8, 6);
E = direct_adjoint(x1(:), x2(:), d, 8, 6);
assert(max(abs(F(:) - E(:))) / max(abs(E(:))) < 1e-10);
G = nufft2_adjoint(x1 + 3*8, x2 - 2*6, d, 8, 6);
assert(max(abs(F(:) - G(:))) / max(abs(F(:))) < 1e-13);

% Empty input: all zeros of the right size; [] tol is the default.
F = nufft2_adjoint([], [], [], 8, 6);
assert(size(F), [6, 8]);  assert(all(F(:) == 0));
assert(isequal(nufft2_adjoint(x1, x2, d, 8, 6, []), nufft2_adjoint(x1, x2, d, 8, 6)));
assert(isequal(nufft2_adjoint(x1, x2, d, int32(8), single(6)), nufft2_adjoint(x1, x2, d, 8, 6)));

% The precision switch: tol 1e-7 grids in single precision, 1e-8 in double.
x1 = (rand(50, 1) - 0.5) * 16;  x2 = (rand(50, 1) - 0.5) * 12;  d = randn(50, 1);
E = direct_adjoint(x1, x2, d, 16, 12);
e7 = max(max(abs(nufft2_adjoint(x1, x2, d, 16, 12, 1e-7) - E)));
e8 = max(max(abs(nufft2_adjoint(x1, x2, d, 16, 12, 1e-8) - E)));
assert(e7 > 1e-9 && e8 < 1e-9, 'single %g, double %g', e7, e8);

% Messages.
expect_error(@() nufft2_adjoint(1, 2, 3, 4), 'Input format: [xi1, xi2, data, N1, N2]');
expect_error(@() nufft2_adjoint(1:10, 1:10, 1:9, 4, 4), 'Inconsistent size of positions and data');
expect_error(@() nufft2_adjoint(1:10, 1:9, 1:10, 4, 4), 'Inconsistent size of positions and data');
bad = {{1, 2, 3, 0, 4}, 'N1 must be';
       {1, 2, 3, 4, NaN}, 'N2 must be';
       {1, 2, 3, 4, 4, 0}, 'tol must be';
       {1, 2, 3, 4, 4, 10}, 'tol must be';
       {1, 2, 3, 4, 4, -1}, 'tol must be';
       {1, 2, 3, 4, 4, Inf}, 'tol must be';
       {NaN, 2, 3, 4, 4}, 'xi1 must contain only finite';
       {1, Inf, 3, 4, 4}, 'xi2 must contain only finite';
       {int16(1), 2, 3, 4, 4}, 'xi1 must be a full';
       {1, int8(2), 3, 4, 4}, 'xi2 must be a full';
       {1, 2, sparse(3), 4, 4}, 'data must be a full';
       {1, 2, {3}, 4, 4}, 'data must be a full';
       {1, 2, 3, 'a', 4}, 'N1 must be a real numeric scalar';
       {1, 2, 3, 4, []}, 'N2 must be a real numeric scalar';
       {1, 2, 3, 1e6, 1e6}, 'fewer than 2^31'};
for n = 1:rows(bad)
  args = bad{n, 1};
  expect_error(@() nufft2_adjoint(args{:}), bad{n, 2});
end

% Still computing correctly after the errors.
F = nufft2_adjoint(x1, x2, d, 16, 12);
assert(max(abs(F(:) - E(:))) / max(abs(E(:))) < 1e-10);
disp('test_adjoint: all checks passed');
