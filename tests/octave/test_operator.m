% nufft2_operator from the build tree: its own tests (which the package's
% `pkg test` also runs), the normal-equation handle Hermitian and positive
% semidefinite under density weights for several coils, the Toeplitz form
% of the normal operator against the gridding form, pcg on a coarse tol,
% and the refusals of the operator and its handles with their identifiers.
1;
function expect_id(f, id, label)
  % Calls f and asserts that it raises an error with identifier id.
  try
    f();
  catch err
    assert(strcmp(err.identifier, id), '%s: expected %s, got %s (%s)', ...
           label, id, err.identifier, err.message);
    return;
  end
  error('%s: expected an error %s', label, id);
end

[passed, total] = test('nufft2_operator', 'quiet', stdout);
assert(total > 0 && passed == total, 'nufft2_operator: %d of %d tests passed', passed, total);
warning('off', 'all');   % the transforms' note on the single-precision path

rand('seed', 3); randn('seed', 3);
N1 = 12;  N2 = 10;  K = 300;  C = 3;
xi1 = (rand(K, 1) - 0.5) * N1;  xi2 = (rand(K, 1) - 0.5) * N2;
A = nufft2_operator(xi1, xi2, N1, N2, [], rand(K, 1));
u = randn(N1 * N2 * C, 1) + 1i * randn(N1 * N2 * C, 1);
v = randn(N1 * N2 * C, 1) + 1i * randn(N1 * N2 * C, 1);
Nu = A.normal(u);  Nv = A.normal(v);
assert(isequal(size(Nu), size(u)));
assert(abs(u' * Nv - (Nu' * v)) <= 1e-10 * norm(Nu) * norm(v));
assert(real(u' * Nu) >= 0 && abs(imag(u' * Nu)) <= 1e-10 * norm(Nu) * norm(u));
% Coils are independent: the normal product of a stack is that of its pages.
page = N1 * N2;
B = nufft2_operator(xi1, xi2, N1, N2, [], A.weights);
for c = 1:C
  assert(isequal(Nu((c-1)*page+1:c*page), B.normal(u((c-1)*page+1:c*page))));
end
expect_error(@() A.adjoint(ones(K + 1, 2)), 'Inconsistent size of positions and data');

% The computed kernel is Hermitian, t(-d) = conj(t(d)), to rounding on
% the doubled grid's paired entries: real eigenvalues then change only
% the unpaired row and column of the circulant's first column.
for sz = [7 5; 8 6]'
  n1 = sz(1);  n2 = sz(2);  k = 200;
  x1 = (rand(k, 1) - 0.5) * n1;  x2 = (rand(k, 1) - 0.5) * n2;
  c = ifftshift(4 * n1 * n2 * nufft2_adjoint(2 * x1, 2 * x2, rand(k, 1), 2 * n1, 2 * n2));
  mirrored = conj(c([1, end:-1:2], [1, end:-1:2]));
  paired = true(size(c));  paired(n2 + 1, :) = false;  paired(:, n1 + 1) = false;
  assert(max(abs(c(paired) - mirrored(paired))) <= 1e-14 * max(abs(c(:))));
  assert(max(abs(c(~paired) - mirrored(~paired))) > 1e-3 * max(abs(c(:))));
end

% The Toeplitz form against the gridding form, odd and even sizes, with and
% without weights and maps, at the default tol and a coarse one (single-
% precision transforms): they agree to about tol.  The Toeplitz form is
% Hermitian to rounding whatever the tol; the gridding form only to tol.
for sz = [9 7; 8 10]'
  n1 = sz(1);  n2 = sz(2);  k = 6 * n1 * n2;
  x1 = (rand(k, 1) - 0.5) * n1;  x2 = (rand(k, 1) - 0.5) * n2;
  for tol = {[], 1e-6}
    bound = 1e-9;
    if ~isempty(tol{1})
      bound = 1e-5;
    end
    for weighted = [false true]
      w = [];
      if weighted
        w = rand(k, 1);
      end
      for coils = [0 3]
        S = [];  pages = 2;
        if coils
          S = randn(n2, n1, coils) + 1i * randn(n2, n1, coils);  pages = 1;
        end
        T = nufft2_operator(x1, x2, n1, n2, tol{1}, w, 'maps', S);
        G = nufft2_operator(x1, x2, n1, n2, tol{1}, w, 'maps', S, 'normal', 'gridding');
        label = sprintf('%d x %d, tol %g, weights %d, %d maps', n2, n1, ...
                        max([tol{1}, 0]), weighted, coils);
        p = randn(n1 * n2 * pages, 1) + 1i * randn(n1 * n2 * pages, 1);
        q = randn(n1 * n2 * pages, 1) + 1i * randn(n1 * n2 * pages, 1);
        Tp = T.normal(p);  Gp = G.normal(p);  Tq = T.normal(q);
        assert(norm(Tp - Gp) <= bound * norm(Gp), '%s: forms differ by %.1e', ...
               label, norm(Tp - Gp) / norm(Gp));
        assert(abs(p' * Tq - Tp' * q) <= 1e-14 * norm(Tp) * norm(q), ...
               '%s: Toeplitz form not Hermitian', label);
        assert(abs(imag(p' * Tp)) <= 1e-14 * abs(real(p' * Tp)), ...
               '%s: imaginary part of p''Tp', label);
        % A.rhs, A.forward and A.adjoint do not depend on the form.
        y = randn(k, max(coils, 2)) + 1i * randn(k, max(coils, 2));
        assert(isequal(T.rhs(y), G.rhs(y)), '%s: rhs', label);
      end
    end
  end
end

% pcg at a NUFFT tol of 1e-6 and a pcg tol of 1e-8: the gridding form's
% Hermitian part is off by the transforms' error, so pcg stops on its
% check (flag 4); the Toeplitz form converges.
N = 32;  k = 3 * N^2;
x1 = (rand(k, 1) - 0.5) * N;  x2 = (rand(k, 1) - 0.5) * N;  w = 0.5 + rand(k, 1);
x0 = randn(N) + 1i * randn(N);
T = nufft2_operator(x1, x2, N, N, 1e-6, 'weights', w);
[x, flag, relres] = pcg(T.normal, T.rhs(T.forward(x0)), 1e-8, 300);
assert(flag == 0 && relres <= 1e-8, 'pcg: flag %d, relres %.1e', flag, relres);
assert(norm(x - x0(:)) <= 1e-4 * norm(x0(:)));

% A.forward takes an N2 x N1 x C stack or its column, nothing else.
F = nufft2_operator(xi1, xi2, N1, N2);
x = randn(N2, N1, 2);
assert(isequal(F.forward(x(:)), F.forward(x)));
assert(isequal(size(F.image(x(:), 2)), [N2, N1, 2]));

% Refusals: every error carries gaussgrid:nufft2_operator:<kind>.
p3 = [0.5; -1; 1.5];
infinite = ones(8, 8, 2);  infinite(3, 5, 2) = Inf;
M = nufft2_operator(p3, p3, 8, 8);
Mm = nufft2_operator(p3, p3, 8, 8, 'maps', ones(8, 8, 2));
refusals = {
  'too few arguments',   @() nufft2_operator(p3, p3, 8),                           'nargin'
  'count of xi2',        @() nufft2_operator(p3, p3(1:2), 8, 8),                   'positions'
  'NaN position',        @() nufft2_operator([1; NaN; 2], p3, 8, 8),               'positions'
  'complex position',    @() nufft2_operator(1i * p3, p3, 8, 8),                   'positions'
  'integer positions',   @() nufft2_operator(int8(p3), p3, 8, 8),                  'positions'
  'sparse positions',    @() nufft2_operator(sparse(p3), p3, 8, 8),                'positions'
  'N1 = 0',              @() nufft2_operator(p3, p3, 0, 8),                        'gridSize'
  'N1 = 4.5',            @() nufft2_operator(p3, p3, 4.5, 8),                      'gridSize'
  'N2 = [8 8]',          @() nufft2_operator(p3, p3, 8, [8 8]),                    'gridSize'
  'complex N2',          @() nufft2_operator(p3, p3, 8, 8 + 1i),                   'gridSize'
  'text N1',             @() nufft2_operator(p3, p3, '8', 8),                      'gridSize'
  'tol = 0',             @() nufft2_operator(p3, p3, 8, 8, 0),                     'tol'
  'tol = 10',            @() nufft2_operator(p3, p3, 8, 8, 10),                    'tol'
  'tol = NaN',           @() nufft2_operator(p3, p3, 8, 8, NaN),                   'tol'
  'two tols',            @() nufft2_operator(p3, p3, 8, 8, [1e-3 1e-9]),           'tol'
  'complex tol',         @() nufft2_operator(p3, p3, 8, 8, 1e-6 + 1i),             'tol'
  'tol option NaN',      @() nufft2_operator(p3, p3, 8, 8, 'tol', NaN),            'tol'
  'negative weight',     @() nufft2_operator(p3, p3, 8, 8, [], [1 -1 1]),          'weights'
  'two weights',         @() nufft2_operator(p3, p3, 8, 8, [], [1 1]),             'weights'
  'NaN weight',          @() nufft2_operator(p3, p3, 8, 8, 'weights', [1 NaN 1]),  'weights'
  'complex weights',     @() nufft2_operator(p3, p3, 8, 8, [], 1i * [1 1 1]),      'weights'
  'maps 8 x 3',          @() nufft2_operator(p3, p3, 8, 8, 'maps', ones(8, 3)),    'maps'
  'maps 4-D',            @() nufft2_operator(p3, p3, 8, 8, 'maps', ones(8, 8, 2, 2)), 'maps'
  'maps with Inf',       @() nufft2_operator(p3, p3, 8, 8, 'maps', infinite),      'maps'
  'maps of text',        @() nufft2_operator(p3, p3, 8, 8, 'maps', repmat('a', 8, 8)), 'maps'
  'maps as cell',        @() nufft2_operator(p3, p3, 8, 8, 'maps', {ones(8)}),     'maps'
  'unknown option',      @() nufft2_operator(p3, p3, 8, 8, 'map', ones(8)),        'option'
  'option twice',        @() nufft2_operator(p3, p3, 8, 8, 1e-6, 'tol', 1e-6),     'option'
  'option without value',@() nufft2_operator(p3, p3, 8, 8, 'maps'),                'option'
  'bad normal form',     @() nufft2_operator(p3, p3, 8, 8, 'normal', 'fast'),      'option'
  'third positional',    @() nufft2_operator(p3, p3, 8, 8, [], [], 3),             'option'
  'forward 9 x 8',       @() M.forward(randn(9, 8)),                               'size'
  'forward 63 column',   @() M.forward(randn(63, 1)),                              'size'
  'forward 4-D',         @() M.forward(randn(8, 8, 2, 2)),                         'size'
  'forward row',         @() M.forward(randn(1, 64)),                              'size'
  'forward text',        @() M.forward(repmat('a', 8, 8)),                         'data'
  'forward integers',    @() M.forward(int8(ones(8))),                             'data'
  'adjoint K + 1 rows',  @() M.adjoint(ones(4, 2)),                                'size'
  'adjoint 3-D',         @() M.adjoint(ones(3, 2, 2)),                             'size'
  'adjoint sparse',      @() M.adjoint(sparse(ones(3, 1))),                        'data'
  'normal 65 values',    @() M.normal(randn(65, 1)),                               'size'
  'normal not a column', @() M.normal(randn(8, 8)),                                'size'
  'gridding normal',     @() nufft2_operator(p3, p3, 8, 8, 'normal', 'gridding').normal(randn(65, 1)), 'size'
  'rhs 4 rows',          @() M.rhs(ones(4, 1)),                                    'size'
  'lsqr mode',           @() M.lsqr(randn(64, 1), 'other'),                        'mode'
  'lsqr transp size',    @() M.lsqr(randn(4, 1), 'transp'),                        'size'
  'image 10 values',     @() M.image(randn(10, 1)),                                'size'
  'image C = 1.5',       @() M.image(randn(64, 1), 1.5),                           'size'
  'weigh 4 values',      @() M.weigh(randn(4, 1)),                                 'size'
  'maps: forward stack', @() Mm.forward(randn(8, 8, 2)),                           'size'
  'maps: adjoint 3 coils', @() Mm.adjoint(ones(3, 3)),                             'size'
  'maps: normal 2 pages', @() Mm.normal(randn(128, 1)),                            'size'
  'maps: rhs 1 coil',    @() Mm.rhs(ones(3, 1)),                                   'size'
};
for r = 1:rows(refusals)
  expect_id(refusals{r, 2}, ['gaussgrid:nufft2_operator:' refusals{r, 3}], refusals{r, 1});
end
disp('operator: ok');
