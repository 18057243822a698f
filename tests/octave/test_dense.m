% The dense plug-ins in the real host: worked examples, agreement with the
% host's own arithmetic, truncation of L, empty and surplus parts,
% all-zero imaginary parts and single arguments, one output slot, bad inputs.
function test_dense()
  rand('seed', 3);

  % paired_products, A = 2, B = 3, P and w ones, c = 1+2i, 3+4i, ...
  c = [1+2i, 3+4i, 5+6i, 7+8i, 9+10i];
  Ys = {3+6i, [3, 9+12i], [3, 12i, 15+18i], [3, 12i, 15, 21+24i], [3, 12i, 15, 24i, 27+30i]};
  for L = 1:5
    [X, Y] = paired_products(2, 3, ones(1, 5), L, ones(1, 5), c);
    check(isequal(X, 2 * ones(1, L)) && isequal(Y, Ys{L}), sprintf('worked example L = %d', L));
  end

  % Against the host's products: sizes mA, mB, mP, L; surplus columns.
  for t = [30 20 12 1; 30 20 12 2; 17 25 9 5; 40 33 21 8; 0 5 4 3; 6 0 4 3; 6 5 0 3]'
    [mA, mB, mP, L] = deal(t(1), t(2), t(3), t(4));
    A = randn(mA, mP + 2); B = randn(mB, mP + 1); P = randn(mP, L + 3);
    w = randn(1, L + 2); c = randn(L + 1, 1) + 1i * randn(L + 1, 1);
    g = real(c(1:L)).' .* mod((0:L-1) + 1, 2) + 1i * imag(c(1:L)).' .* mod(0:L-1, 2);
    g(L) = c(L);
    [X, Y] = paired_products(A, B, P, L, w, c);
    what = sprintf('paired_products %dx%dx%d, L = %d', mA, mB, mP, L);
    near(X, A(:, 1:mP) * P(:, 1:L) .* w(1:L), [what ' X']);
    near(Y, B(:, 1:mP) * P(:, 1:L) .* (g .* w(1:L)), [what ' Y']);
    % all-zero imaginary parts read as real arrays
    [Xz, Yz] = paired_products(complex(A, 0), complex(B, 0), complex(P, 0), L, complex(w, 0), c);
    check(isequal(Xz, X) && isequal(Yz, Y), [what ' zero imaginary parts']);
    % single arguments: the bits of the call on their double values
    s = @single;  d = @(v) double(single(v));
    [Xs, Ys] = paired_products(s(A), s(B), s(P), L, s(w), s(c));
    [Xd, Yd] = paired_products(d(A), d(B), d(P), L, d(w), d(c));
    check(isa(Xs, 'double') && isequal(Xs, Xd) && isequal(Ys, Yd), [what ' single']);
    % one output slot: X alone, the same
    X1 = paired_products(A, B, P, L, w, c);
    check(isequal(X1, X), [what ' one output']);
  end

  % A real c: only the last column and the even ones are nonzero, all real.
  [~, Y] = paired_products(randn(3, 2), randn(4, 2), randn(2, 4), 4, ones(4, 1), [1 2 3 4]);
  check(isequal(imag(Y), zeros(4, 4)) && ~any(Y(:, 2)) && all(Y(:, 4)), 'real c');

  % truncated_product against A(:, 1:mB) * B(:, 1:L)
  check(isequal(truncated_product([1 2; 3 4], [5 6 7; 8 9 10], 2), [21 24; 47 54]), 'worked 2x2');
  check(isequal(truncated_product([1 2; 3 4], [5 6 7; 8 9 10], 3), [21 24 27; 47 54 61]), 'worked 2x3');
  check(isequal(truncated_product([1 2 3; 4 5 6], [1; 1], 1), [3; 9]), 'worked column');
  for t = [30 20 10; 7 40 3; 25 1 1; 5 0 2; 0 4 2]'
    [mA, mB, L] = deal(t(1), t(2), t(3));
    A = randn(mA, mB + 3); B = randn(mB, L + 2);
    C = truncated_product(A, B, L);
    near(C, A(:, 1:mB) * B(:, 1:L), sprintf('truncated_product %dx%d, L = %d', mA, mB, L));
    check(isreal(C), 'truncated_product is real');
    check(isequal(truncated_product(single(A), single(B), L), ...
                  truncated_product(double(single(A)), double(single(B)), L)), 'single A, B');
  end

  % legendre_table: the recurrence in the host, and its own Legendre functions
  check(isequal(legendre_table(0.5, 3), sqrt([0.5 1.5 2.5]) .* [1 0.5 -0.125]), 'x = 0.5, L = 3');
  x = [2 * rand(40, 1) - 1; -1; 0; 1; 1.5];
  L = 12;
  warning('off', 'gaussgrid:legendre_table:firstColumnOnly');
  T = legendre_table([x, 5 * ones(size(x))], L);  % the first column holds the points
  R = zeros(numel(x), L);
  R(:, 1) = 1;
  R(:, 2) = x;
  for l = 2:L-1
    R(:, l + 1) = ((-(l - 1)) / l) * R(:, l - 1) + ((((l + l) - 1) / l) * x) .* R(:, l);
  end
  check(isequal(T, R .* sqrt((0:L-1) + 0.5)), 'legendre_table recurrence');
  inside = abs(x) <= 1;  % the host's functions take only these
  for l = 0:L-1
    Pn = legendre(l, x(inside).', 'norm');
    near(T(inside, l + 1), Pn(1, :).', sprintf('legendre_table degree %d', l));
  end
  check(isequal(legendre_table([0.5 9 9], 2), [sqrt(0.5), sqrt(1.5) * 0.5]), 'row vector x');
  check(isequal(size(legendre_table(zeros(0, 1), 4)), [0 4]), 'no points');

  % L truncated toward zero; negative gives no columns
  Lcases = {0.7, 0; -0.7, 0; 2.9, 2; -3, 0; int32(3), 3; true, 1; [1.9 5], 1};
  for k = 1:rows(Lcases)
    [Lin, n] = Lcases{k, :};
    [X, Y] = paired_products(ones(2, 1), ones(3, 1), ones(1, 4), Lin, ones(4, 1), ones(4, 1));
    T = legendre_table([0.1; 0.2], Lin);
    C = truncated_product(ones(4, 1), ones(1, 4), Lin);
    check(isequal(size(X), [2 n]) && isequal(size(Y), [3 n]) && isequal(size(T), [2 n]) ...
          && isequal(size(C), [4 n]), sprintf('L case %d', k));
  end

  % bad inputs: the message names the argument
  good = {ones(2, 3), ones(1, 3), ones(3, 2), 2, [1 1], [1 2]};
  bad = {
    @paired_products, good(1:5), 'argument c is missing'
    @paired_products, with(good, 1, int16(ones(2, 3))), 'A must be a full'
    @paired_products, with(good, 2, sparse(ones(1, 3))), 'B must be a full'
    @paired_products, with(good, 3, int32(ones(3, 2))), 'P must be a full'
    @paired_products, with(good, 5, {1, 1}), 'w must be a full'
    @paired_products, with(good, 6, 'ab'), 'c must be a full'
    @paired_products, with(good, 4, 'x'), 'L must be a real numeric scalar'
    @paired_products, with(good, 4, []), 'L must be a real numeric scalar'
    @paired_products, with(good, 4, NaN), 'L must be a number'
    @paired_products, with(good, 4, 2^31), 'outside the 32-bit'
    @paired_products, with(good, 1, ones(2, 2)), 'A must have at least 3 columns'
    @paired_products, with(good, 2, 1), 'B must have at least 3 columns'
    @paired_products, with(good, 3, ones(3, 1)), 'P must have at least 2 columns'
    @paired_products, with(good, 5, 1), 'w must have at least L = 2 elements'
    @paired_products, with(good, 6, 1), 'c must have at least L = 2 elements'
    @paired_products, {zeros(70000, 0), 1, zeros(0, 40000), 40000, ones(40000, 1), ones(40000, 1)}, 'X would be 70000 x 40000'
    @legendre_table, {0.5}, 'argument L is missing'
    @legendre_table, {uint8(1), 2}, 'x must be a full'
    @legendre_table, {zeros(3, 0), 2}, 'x must hold at least m = 3 points'
    @legendre_table, {zeros(70000, 1), 40000}, 'T would be 70000 x 40000'
    @truncated_product, {1, 1}, 'argument L is missing'
    @truncated_product, {[1; 2], ones(2, 2), 2}, 'A must have at least 2 columns'
    @truncated_product, {ones(2, 2), ones(2, 1), 2}, 'B must have at least 2 columns'
    @truncated_product, {ones(2, 2), true(2, 2), 2}, 'B must be a full'
    @truncated_product, {1, 1, -Inf}, 'outside the 32-bit'
  };
  for k = 1:rows(bad)
    [f, args, msg] = bad{k, :};
    raised = false;
    try
      f(args{:});
    catch err
      raised = true;
      check(~isempty(strfind(err.message, msg)), sprintf('%s: got "%s"', msg, err.message));
    end
    check(raised, sprintf('no error for "%s"', msg));
  end
  printf('test_dense: all checks passed\n');
end

function args = with(args, k, v)
  args{k} = v;
end

function check(ok, what)
  if ~ok
    error('test_dense: failed: %s', what);
  end
end

function near(a, b, what)
  check(isequal(size(a), size(b)), [what ': size']);
  check(norm(a(:) - b(:), Inf) <= 1e-13 * max(1, norm(b(:), Inf)), [what ': values']);
end
