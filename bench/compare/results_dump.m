% results_dump(dir, file): runs the modules in dir over a fixed set of calls
% (both transforms at nine sizes and five tolerances, real and complex; the
% dense plug-ins) and saves every result to file, for results_compare.
function results_dump(dir, out)
  addpath(dir);
  warning('off', 'all');
  rand('seed', 7); randn('seed', 7);
  R = {};
  sizes = [8 8; 16 12; 2 4; 32 64; 64 32; 7 5; 1 1; 256 256; 130 97];
  tols = {[], 1e-5, 1e-7, 1e-9, 1e-13};
  for s = 1:rows(sizes)
    N1 = sizes(s,1); N2 = sizes(s,2);
    for t = 1:numel(tols)
      K = 3000 + 40000 * (N1 > 100);
      x1 = (rand(K,1)-0.5)*3*N1; x2 = (rand(K,1)-0.5)*3*N2;
      d = randn(K,1) + 1i*randn(K,1);
      f = randn(N2,N1) + 1i*randn(N2,N1);
      R{end+1} = nufft2_adjoint(x1, x2, d, N1, N2, tols{t});
      R{end+1} = nufft2_adjoint(x1, x2, real(d), N1, N2, tols{t});
      R{end+1} = nufft2_forward(x1, x2, f, tols{t});
      R{end+1} = nufft2_forward(x1, x2, real(f), tols{t});
    end
  end
  A = randn(91,70); B = randn(60,83); P = randn(70,25); w = randn(25,1); c = randn(25,1)+1i*randn(25,1);
  for L = [1 2 5 24 25]
    [X, Y] = paired_products(A, B, P, L, w, c); R{end+1} = X; R{end+1} = Y;
  end
  R{end+1} = legendre_table(linspace(-1.2,1.2,4001)', 120);
  R{end+1} = truncated_product(randn(301, 200), randn(200, 77), 77);
  save('-binary', out, 'R');
end
