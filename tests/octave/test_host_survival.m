% Hostile inputs for every plug-in, in one Octave process: wrong argument
% and output counts, wrong classes, non-finite and out-of-range values,
% arrays too small for what is read, sizes beyond 32 bits, and the awkward
% but valid inputs (tiny grids, odd sizes, far coordinates, empty arrays).
% N-D arrays where a matrix is read, and where elements are counted.
% Each call must raise an error whose message names the problem or return a
% correct result; afterwards the same process must still compute correct
% results.
1;

function T = direct_legendre(x, L)
  x = x(:);  P = zeros(numel(x), max(L, 0));
  for l = 0:L-1
    if l == 0, P(:, 1) = 1;
    elseif l == 1, P(:, 2) = x;
    else P(:, l+1) = ((2*l - 1) * x .* P(:, l) - (l - 1) * P(:, l-1)) / l;
    end
  end
  T = P .* sqrt((0:L-1) + 0.5);
end

function Y = direct_paired_y(B, P, L, w, c)
  mP = rows(P);  Y = complex(zeros(rows(B), max(L, 0)));
  for l = 0:L-1
    if l == L - 1, g = c(l+1);
    elseif mod(l, 2) == 0, g = real(c(l+1));
    else g = 1i * imag(c(l+1));
    end
    Y(:, l+1) = g * w(l+1) * (real(B(:, 1:mP)) * real(P(:, l+1)));
  end
end

% max |a - b| <= tol * max(max |b|, 1e-300), both arrays of the same size
function ok = near(a, b, tol)
  ok = isequal(size(a), size(b)) && ...
       (isempty(b) || max(abs(a(:) - b(:))) <= tol * max(max(abs(b(:))), 1e-300));
end

% Runs f with nout outputs: ok and the outputs, or the error message.
function [ok, outs, msg] = attempt(f, nout)
  outs = cell(1, nout);  msg = '';
  try
    % Plain output lists: Octave reports a missing output of a function
    % only when it is assigned to a named variable.
    switch nout
      case 0
        f();
      case 1
        o1 = f();  outs = {o1};
      case 2
        [o1, o2] = f();  outs = {o1, o2};
      case 3
        [o1, o2, o3] = f();  outs = {o1, o2, o3};
    end
    ok = true;
  catch err
    ok = false;  msg = err.message;
  end
end

rand('seed', 11);
% Transform fixtures: 5 points on an 8 x 6 grid, including both period ends.
x1 = [0.3; -2.5; 4; -4; 1.7];  x2 = [1; 2.9; -3; 3; 0];
d = [1+2i; -0.5; 0.25i; 2; -1-1i];  N1 = 8;  N2 = 6;
Fd = direct_adjoint(x1, x2, d, N1, N2);
F0 = nufft2_adjoint(x1, x2, d, N1, N2);
f = reshape((1:48) + 1i*(48:-1:1), 6, 8) / 10;
td = direct_forward(x1, x2, f);
t0 = nufft2_forward(x1, x2, f);
assert(near(F0, Fd, 1e-10) && near(t0, td, 1e-10), 'fixtures before the hostile calls');
far1 = [2^52 + 3; -2^60 - 256; 1e15 + 0.25; -(2*20000 + 1) * N1/2; 0.5];
far2 = [-2^53 - 6; 2^62; -1e14 - 0.5; -(2*16385 + 1) * N2/2; 3];
% Dense fixtures.
A = rand(4, 3);  B = rand(5, 4);  P = rand(3, 5);  w = rand(1, 5);  c = rand(5, 1) + 1i*rand(5, 1);
Xd = (A * P) .* w;  Yd = direct_paired_y(B, P, 5, w, c);
xl = [-1; -0.3; 0; 0.5; 1];
TA = rand(3, 4);  TB = rand(4, 6);
nan_ = NaN;  denormal = 5e-324;

E = 'were requested';  % more outputs than the function has
adj = @(varargin) nufft2_adjoint(varargin{:});
fwd = @(varargin) nufft2_forward(varargin{:});
% name, call, number of outputs, expected: the text the error message must
% contain, or a check of the outputs, or {text, check} when either is sound.
cases = {
  'adjoint: no arguments', @() nufft2_adjoint(), 1, 'Input format: [xi1, xi2, data, N1, N2]';
  'adjoint: four arguments', @() adj(x1, x2, d, N1), 1, 'Input format: [xi1, xi2, data, N1, N2]';
  'adjoint: xi2 shorter', @() adj(x1, x2(1:4), d, N1, N2), 1, 'Inconsistent size of positions and data';
  'adjoint: data longer', @() adj(x1, x2, [d; 1], N1, N2), 1, 'Inconsistent size of positions and data';
  'adjoint: tol NaN', @() adj(x1, x2, d, N1, N2, NaN), 1, 'tol';
  'adjoint: tol Inf', @() adj(x1, x2, d, N1, N2, Inf), 1, 'tol';
  'adjoint: tol -Inf', @() adj(x1, x2, d, N1, N2, -Inf), 1, 'tol';
  'adjoint: tol 0', @() adj(x1, x2, d, N1, N2, 0), 1, 'tol';
  'adjoint: tol negative', @() adj(x1, x2, d, N1, N2, -1e-3), 1, 'tol';
  'adjoint: tol 10', @() adj(x1, x2, d, N1, N2, 10), 1, 'tol';
  'adjoint: tol 1e6', @() adj(x1, x2, d, N1, N2, 1e6), 1, 'tol';
  'adjoint: tol whose tenth underflows', @() adj(x1, x2, d, N1, N2, denormal), 1, 'tol';
  'adjoint: tol cell', @() adj(x1, x2, d, N1, N2, {1e-5}), 1, 'tol';
  'adjoint: tol [] is the default', @() adj(x1, x2, d, N1, N2, []), 1, @(o) isequal(o{1}, F0);
  'adjoint: N1 NaN', @() adj(x1, x2, d, NaN, N2), 1, 'N1';
  'adjoint: N1 Inf', @() adj(x1, x2, d, Inf, N2), 1, 'N1';
  'adjoint: N1 0', @() adj(x1, x2, d, 0, N2), 1, 'N1';
  'adjoint: N1 negative', @() adj(x1, x2, d, -8, N2), 1, 'N1';
  'adjoint: N2 0.5', @() adj(x1, x2, d, N1, 0.5), 1, 'N2';
  'adjoint: N2 -Inf', @() adj(x1, x2, d, N1, -Inf), 1, 'N2';
  'adjoint: N1 char', @() adj(x1, x2, d, 'a', N2), 1, 'N1';
  'adjoint: N1 cell', @() adj(x1, x2, d, {8}, N2), 1, 'N1';
  'adjoint: N2 struct', @() adj(x1, x2, d, N1, struct('n', 6)), 1, 'N2';
  'adjoint: N2 empty', @() adj(x1, x2, d, N1, []), 1, 'N2';
  'adjoint: N1 beyond 32 bits', @() adj(x1, x2, d, 2^31, N2), 1, 'N1';
  'adjoint: grid of 2^31 cells', @() adj(x1, x2, d, 1e6, 1e6), 1, '2^31';
  'adjoint: N as int32 and single', @() adj(x1, x2, d, int32(8), single(6)), 1, @(o) isequal(o{1}, F0);
  'adjoint: N1 complex', @() adj(x1, x2, d, complex(8, 1), N2), 1, {'N1', @(o) isequal(o{1}, F0)};
  'adjoint: xi1 NaN', @() adj([x1(1:4); NaN], x2, d, N1, N2), 1, 'xi1';
  'adjoint: xi2 Inf', @() adj(x1, [Inf; x2(2:5)], d, N1, N2), 1, 'xi2';
  'adjoint: xi1 -Inf', @() adj([-Inf; x1(2:5)], x2, d, N1, N2), 1, 'xi1';
  'adjoint: xi1 single', @() adj(single(x1), x2, d, N1, N2), 1, @(o) isequal(o{1}, adj(double(single(x1)), x2, d, N1, N2));
  'adjoint: xi1 int32', @() adj(int32(x1), x2, d, N1, N2), 1, 'xi1';
  'adjoint: xi2 logical', @() adj(x1, x2 > 0, d, N1, N2), 1, 'xi2';
  'adjoint: xi2 char', @() adj(x1, 'abcde', d, N1, N2), 1, 'xi2';
  'adjoint: xi2 sparse', @() adj(x1, sparse(x2), d, N1, N2), 1, 'xi2';
  'adjoint: data cell', @() adj(x1, x2, num2cell(d), N1, N2), 1, 'data';
  'adjoint: data struct', @() adj(1, 2, struct('a', 3), N1, N2), 1, 'data';
  'adjoint: data int8', @() adj(x1, x2, int8(real(d)), N1, N2), 1, 'data';
  'adjoint: data single', @() adj(x1, x2, single(d), N1, N2), 1, @(o) isequal(o{1}, adj(x1, x2, double(single(d)), N1, N2));
  'adjoint: data sparse', @() adj(x1, x2, sparse(d), N1, N2), 1, 'data';
  'adjoint: empty positions, 2^33 columns of no samples', @() adj(zeros(0, 2^33), zeros(0, 2^33), zeros(0, 2^33), N1, N2), 1, 'data has 8589934592 columns';
  'adjoint: empty positions with 2^33 columns, no data', @() adj(zeros(0, 2^33), zeros(0, 2^33), [], N1, N2), 1, @(o) isequal(o{1}, zeros(N2, N1));
  'adjoint: grid narrower than the window', @() adj(x1, x2, d, 1, 2), 1, @(o) near(o{1}, direct_adjoint(x1, x2, d, 1, 2), 1e-9);
  'adjoint: 3 x 1 grid', @() adj(x1, x2, d, 3, 1), 1, @(o) near(o{1}, direct_adjoint(x1, x2, d, 3, 1), 1e-9);
  'adjoint: odd sizes', @() adj(x1, x2, d, 7, 5), 1, @(o) near(o{1}, direct_adjoint(x1, x2, d, 7, 5), 1e-9);
  'adjoint: far coordinates', @() adj(far1, far2, d, N1, N2), 1, @(o) near(o{1}, direct_adjoint(far1, far2, d, N1, N2), 1e-9);
  'adjoint: far coordinates, single path', @() adj(far1, far2, d, N1, N2, 1e-5), 1, @(o) near(o{1}, direct_adjoint(far1, far2, d, N1, N2), 1e-4);
  'adjoint: complex positions', @() adj(complex(x1, 1), x2, d, N1, N2), 1, 'xi1 must be real';
  'adjoint: zero imaginary parts of positions', @() adj(complex(x1, 0), complex(x2, 0), d, N1, N2), 1, @(o) isequal(o{1}, F0);
  'adjoint: 3-D positions and data', @() adj(reshape(x1, 1, 1, 5), x2, reshape(d, 1, 1, 5), N1, N2), 1, @(o) isequal(o{1}, F0);
  'adjoint: seventh argument', @() adj(x1, x2, d, N1, N2, [], {'extra'}), 1, '7 arguments were given, but nufft2_adjoint takes at most 6';
  'adjoint: no output requested', @() adj(x1, x2, d, N1, N2), 0, @(o) true;
  'adjoint: two outputs requested', @() adj(x1, x2, d, N1, N2), 2, E;

  'forward: no arguments', @() nufft2_forward(), 1, 'Input format: [xi1, xi2, data]';
  'forward: two arguments', @() fwd(x1, x2), 1, 'Input format: [xi1, xi2, data]';
  'forward: xi2 shorter', @() fwd(x1, x2(1:4), f), 1, 'Inconsistent size of positions and data';
  'forward: tol NaN', @() fwd(x1, x2, f, NaN), 1, 'tol';
  'forward: tol 0', @() fwd(x1, x2, f, 0), 1, 'tol';
  'forward: tol 10', @() fwd(x1, x2, f, 10), 1, 'tol';
  'forward: tol -Inf', @() fwd(x1, x2, f, -Inf), 1, 'tol';
  'forward: tol whose tenth underflows', @() fwd(x1, x2, f, denormal), 1, 'tol';
  'forward: tol char', @() fwd(x1, x2, f, 'x'), 1, 'tol';
  'forward: tol [] is the default', @() fwd(x1, x2, f, []), 1, @(o) isequal(o{1}, t0);
  'forward: xi1 NaN', @() fwd([NaN; x1(2:5)], x2, f), 1, 'xi1';
  'forward: xi2 -Inf', @() fwd(x1, [x2(1:4); -Inf], f), 1, 'xi2';
  'forward: xi1 single', @() fwd(single(x1), x2, f), 1, @(o) isequal(o{1}, fwd(double(single(x1)), x2, f));
  'forward: xi2 cell', @() fwd(x1, num2cell(x2), f), 1, 'xi2';
  'forward: data int32', @() fwd(x1, x2, int32(real(f))), 1, 'data';
  'forward: data logical', @() fwd(x1, x2, real(f) > 1), 1, 'data';
  'forward: data char', @() fwd(x1, x2, 'abc'), 1, 'data';
  'forward: data sparse', @() fwd(x1, x2, sparse(f)), 1, 'data';
  'forward: data cell', @() fwd(x1, x2, {f}), 1, 'data';
  'forward: data with 2^31 columns', @() fwd(zeros(0, 1), zeros(0, 1), zeros(0, 2^31)), 1, 'data';
  'forward: empty data with points', @() fwd(x1, x2, zeros(0, 3)), 1, 'data';
  'forward: empty data without points', @() fwd([], [], []), 1, @(o) isequal(size(o{1}), [0 1]) && iscomplex(complex(o{1}));
  'forward: 1 x 1 data', @() fwd(x1, x2, 2 - 1i), 1, @(o) near(o{1}, direct_forward(x1, x2, 2 - 1i), 1e-9);
  'forward: data smaller than the window', @() fwd(x1, x2, f(1:2, 1:3)), 1, @(o) near(o{1}, direct_forward(x1, x2, f(1:2, 1:3)), 1e-9);
  'forward: odd sizes', @() fwd(x1, x2, f(1:5, 1:7)), 1, @(o) near(o{1}, direct_forward(x1, x2, f(1:5, 1:7)), 1e-9);
  'forward: far coordinates', @() fwd(far1, far2, f), 1, @(o) near(o{1}, direct_forward(far1, far2, f), 1e-9);
  'forward: top of the period in float', @() fwd([4 - 1e-7; -4], [3 - 1e-7; 0], f, 1e-7), 1, @(o) near(o{1}, direct_forward([4 - 1e-7; -4], [3 - 1e-7; 0], f), 1e-5);
  'forward: positions as matrices', @() fwd(reshape(x1(1:4), 2, 2), x2(1:4)', f), 1, @(o) near(o{1}, direct_forward(x1(1:4), x2(1:4), f), 1e-9);
  'forward: 4-D data', @() fwd(x1, x2, cat(4, f, f)), 1, 'data must be an N2 x N1 array or an N2 x N1 x C stack of C of them; it has 4 dimensions';
  'forward: 3-D positions', @() fwd(reshape(x1, 1, 1, 5), reshape(x2, 5, 1, 1), f), 1, @(o) isequal(o{1}, t0);
  'forward: fifth argument', @() fwd(x1, x2, f, [], struct()), 1, '5 arguments were given, but nufft2_forward takes at most 4';
  'forward: no output requested', @() fwd(x1, x2, f), 0, @(o) true;
  'forward: two outputs requested', @() fwd(x1, x2, f), 2, E;

  'paired_products: no arguments', @() paired_products(), 2, 'A is missing';
  'paired_products: five arguments', @() paired_products(A, B, P, 5, w), 2, 'c is missing';
  'paired_products: A single', @() paired_products(single(A), B, P, 5, w, c), 1, @(o) isequal(o{1}, paired_products(double(single(A)), B, P, 5, w, c));
  'paired_products: B int32', @() paired_products(A, int32(B), P, 5, w, c), 2, 'B';
  'paired_products: P logical', @() paired_products(A, B, P > 0.5, 5, w, c), 2, 'P';
  'paired_products: w char', @() paired_products(A, B, P, 5, 'abcde', c), 2, 'w';
  'paired_products: c cell', @() paired_products(A, B, P, 5, w, num2cell(c)), 2, 'c';
  'paired_products: A sparse', @() paired_products(sparse(A), B, P, 5, w, c), 2, 'A';
  'paired_products: A with too few columns', @() paired_products(A(:, 1:2), B, P, 5, w, c), 2, 'A';
  'paired_products: B with too few columns', @() paired_products(A, B(:, 1:2), P, 5, w, c), 2, 'B';
  'paired_products: P with too few columns', @() paired_products(A, B, P(:, 1:4), 5, w, c), 2, 'P';
  'paired_products: w too short', @() paired_products(A, B, P, 5, w(1:4), c), 2, 'w';
  'paired_products: c too short', @() paired_products(A, B, P, 5, w, c(1:4)), 2, 'c';
  'paired_products: L NaN', @() paired_products(A, B, P, NaN, w, c), 2, 'L';
  'paired_products: L Inf', @() paired_products(A, B, P, Inf, w, c), 2, 'L';
  'paired_products: L 2^31', @() paired_products(A, B, P, 2^31, w, c), 2, 'L';
  'paired_products: L -2^31 - 1', @() paired_products(A, B, P, -2^31 - 1, w, c), 2, 'L';
  'paired_products: L 2^32 + 1', @() paired_products(A, B, P, 2^32 + 1, w, c), 2, 'L';
  'paired_products: L empty', @() paired_products(A, B, P, [], w, c), 2, 'L';
  'paired_products: L cell', @() paired_products(A, B, P, {5}, w, c), 2, 'L';
  'paired_products: L negative', @() paired_products(A, B, P, -3, w, c), 2, @(o) isequal(size(o{1}), [4 0]) && isequal(size(o{2}), [5 0]);
  'paired_products: L 2.9', @() paired_products(A, B, P, 2.9, w, c), 2, @(o) near(o{1}, Xd(:, 1:2), 1e-13) && near(o{2}, direct_paired_y(B, P, 2, w, c), 1e-13);
  'paired_products: complex A', @() paired_products(complex(A, 1), B, P, 5, w, c), 2, 'A must be real';
  'paired_products: complex w', @() paired_products(A, B, P, 5, complex(w, 3), c), 2, 'w must be real';
  'paired_products: zero imaginary parts of A, B, P, w', @() paired_products(complex(A, 0), complex(B, 0), complex(P, 0), 5, complex(w, 0), c), 2, @(o) near(o{1}, Xd, 1e-13) && near(o{2}, Yd, 1e-13);
  'paired_products: A 3-D', @() paired_products(cat(3, A, A), B, P, 5, w, c), 2, 'A must be a 2-D array; it has 3 dimensions';
  'paired_products: P 3-D', @() paired_products(A, B, cat(3, P, P), 5, w, c), 2, 'P must be a 2-D array; it has 3 dimensions';
  'paired_products: w and c 3-D', @() paired_products(A, B, P, 5, reshape(w, 1, 1, 5), reshape(c, 1, 1, 5)), 2, @(o) near(o{1}, Xd, 1e-13) && near(o{2}, Yd, 1e-13);
  'paired_products: one output', @() paired_products(A, B, P, 5, w, c), 1, @(o) near(o{1}, Xd, 1e-13);
  'paired_products: three outputs', @() paired_products(A, B, P, 5, w, c), 3, E;

  'legendre_table: no arguments', @() legendre_table(), 1, 'x is missing';
  'legendre_table: one argument', @() legendre_table(xl), 1, 'L is missing';
  'legendre_table: x single', @() legendre_table(single(xl), 3), 1, @(o) isequal(o{1}, legendre_table(double(single(xl)), 3));
  'legendre_table: x int32', @() legendre_table(int32(xl), 3), 1, 'x';
  'legendre_table: x cell', @() legendre_table(num2cell(xl), 3), 1, 'x';
  'legendre_table: x sparse', @() legendre_table(sparse(xl), 3), 1, 'x';
  'legendre_table: x char', @() legendre_table('abc', 3), 1, 'x';
  'legendre_table: L NaN', @() legendre_table(xl, NaN), 1, 'L';
  'legendre_table: L Inf', @() legendre_table(xl, Inf), 1, 'L';
  'legendre_table: L 2^31', @() legendre_table(xl, 2^31), 1, 'L';
  'legendre_table: L char', @() legendre_table(xl, 'a'), 1, 'L';
  'legendre_table: x rows without columns', @() legendre_table(zeros(3, 0), 2), 1, 'x';
  'legendre_table: table beyond 2^31 elements', @() legendre_table(zeros(65536, 1), 32768), 1, 'T';
  'legendre_table: L negative', @() legendre_table(xl, -2), 1, @(o) isequal(size(o{1}), [5 0]);
  'legendre_table: x without rows', @() legendre_table(zeros(0, 5), 3), 1, @(o) isequal(size(o{1}), [0 3]);
  'legendre_table: x a row', @() legendre_table(xl', 4), 1, @(o) near(o{1}, direct_legendre(xl(1), 4), 1e-13);
  'legendre_table: points beyond [-1, 1]', @() legendre_table([3; -7; 1e3], 9), 1, @(o) near(o{1}, direct_legendre([3; -7; 1e3], 9), 1e-12);
  'legendre_table: L int8', @() legendre_table(xl, int8(6)), 1, @(o) near(o{1}, direct_legendre(xl, 6), 1e-13);
  'legendre_table: x 3-D', @() legendre_table(reshape([xl; xl], 5, 1, 2), 4), 1, @(o) near(o{1}, direct_legendre(xl, 4), 1e-13);
  'legendre_table: two outputs', @() legendre_table(xl, 3), 2, E;

  'truncated_product: no arguments', @() truncated_product(), 1, 'A is missing';
  'truncated_product: two arguments', @() truncated_product(TA, TB), 1, 'L is missing';
  'truncated_product: A cell', @() truncated_product(num2cell(TA), TB, 3), 1, 'A';
  'truncated_product: B single', @() truncated_product(TA, single(TB), 3), 1, @(o) isequal(o{1}, truncated_product(TA, double(single(TB)), 3));
  'truncated_product: A logical', @() truncated_product(TA > 0.5, TB, 3), 1, 'A';
  'truncated_product: B sparse', @() truncated_product(TA, sparse(TB), 3), 1, 'B';
  'truncated_product: A with too few columns', @() truncated_product(TA(:, 1:3), TB, 3), 1, 'A';
  'truncated_product: B with too few columns', @() truncated_product(TA, TB, 7), 1, 'B';
  'truncated_product: L NaN', @() truncated_product(TA, TB, NaN), 1, 'L';
  'truncated_product: L 2^32', @() truncated_product(TA, TB, 2^32), 1, 'L';
  'truncated_product: L -Inf', @() truncated_product(TA, TB, -Inf), 1, 'L';
  'truncated_product: L struct', @() truncated_product(TA, TB, struct('L', 3)), 1, 'L';
  'truncated_product: product beyond 2^31 elements', @() truncated_product(zeros(65536, 0), zeros(0, 32768), 32768), 1, 'C';
  'truncated_product: L negative', @() truncated_product(TA, TB, -1), 1, @(o) isequal(size(o{1}), [3 0]);
  'truncated_product: B without rows', @() truncated_product(TA, zeros(0, 4), 4), 1, @(o) isequal(o{1}, zeros(3, 4));
  'truncated_product: complex B', @() truncated_product(TA, complex(TB, 1), 5), 1, 'B must be real';
  'truncated_product: B 3-D', @() truncated_product(TA, cat(3, TB, TB), 3), 1, 'B must be a 2-D array; it has 3 dimensions';
  'truncated_product: two outputs', @() truncated_product(TA, TB, 3), 2, E;
};

failures = {};
errors = 0;  results = 0;
for n = 1:rows(cases)
  [name, run_case, nout, expected] = cases{n, :};
  [ok, outs, msg] = attempt(run_case, nout);
  text = '';  check = [];
  if ischar(expected)
    text = expected;
  elseif iscell(expected)
    [text, check] = expected{:};
  else
    check = expected;
  end
  if ok
    if isempty(check)
      failures{end+1} = sprintf('%s: returned, expected an error containing "%s"', name, text);
    elseif ! check(outs)
      failures{end+1} = sprintf('%s: returned a wrong result', name);
    else
      results += 1;
    end
  else
    if isempty(text)
      failures{end+1} = sprintf('%s: unexpected error "%s"', name, msg);
    elseif isempty(strfind(msg, text))
      failures{end+1} = sprintf('%s: error "%s" does not name "%s"', name, msg, text);
    else
      errors += 1;
    end
  end
end

% The same process still computes correct results.
assert(near(nufft2_adjoint(x1, x2, d, N1, N2), Fd, 1e-10), 'adjoint after the hostile calls');
assert(near(nufft2_forward(x1, x2, f), td, 1e-10), 'forward after the hostile calls');
xs = (rand(300, 1) - 0.5) * 40;  ys = (rand(300, 1) - 0.5) * 24;  ds = randn(300, 1) + 1i*randn(300, 1);
assert(near(nufft2_adjoint(xs, ys, ds, 40, 24), direct_adjoint(xs, ys, ds, 40, 24), 1e-10));
[X, Y] = paired_products(A, B, P, 5, w, c);
assert(near(X, Xd, 1e-13) && near(Y, Yd, 1e-13), 'paired_products after the hostile calls');
assert(near(legendre_table(xl, 6), direct_legendre(xl, 6), 1e-13));
assert(near(truncated_product(TA, TB, 6), TA * TB, 1e-13));

printf('test_host_survival: %d hostile calls: %d refused with a message naming the problem, %d correct results, %d failures\n', ...
       rows(cases), errors, results, numel(failures));
if ! isempty(failures)
  error('test_host_survival:\n  %s', strjoin(failures, '\n  '));
end
